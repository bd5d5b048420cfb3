// The window's colours on Win32: an RGB colour as a COLORREF, the answer to the system's colour
// queries (WM_CTLCOLOR*): the kind of query a message is, and a ColourRule applied to the
// control's device context. The solid brushes are made once per colour for the whole process
// and freed when it ends. Window's thread only.
#pragma once

#include <windows.h>

#include <optional>

#include "ui/window/window_colours.h"

namespace kestrune::ui {

// The colour as Windows writes it, 0x00BBGGRR.
COLORREF ColorRefOf(RgbColour colour);

// The query kind of a WM_CTLCOLOR* message; none for any other message.
std::optional<ColourQuery> ColourQueryOf(UINT message);

// The id of the control a WM_CTLCOLOR* message asks for; -1 (unnumbered) for the dialog's own
// background.
int ColourQueryControlId(UINT message, LPARAM lparam);

// The process's solid brush of a colour.
HBRUSH SolidBrushOf(RgbColour colour);

// Sets the rule's text colour (when it has one) with a transparent background on `dc` and
// returns the dialog procedure's answer: the rule's brush.
INT_PTR AnswerColourQuery(HDC dc, const ColourRule& rule);

}  // namespace kestrune::ui
