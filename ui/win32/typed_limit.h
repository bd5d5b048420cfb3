// A limit on what a person may type or paste into an edit control: its text measured at most
// `limit.most` (bytes of the CP932 form, or widths; ui/window/typed_text.h), and no character
// the measure refuses. An edit that would break it keeps its earlier text and caret. Text the
// program sets (WM_SETTEXT) is never cut. The Env must outlive the control. Window's thread
// only.
#pragma once

#include <windows.h>

#include "platform/env.h"
#include "ui/window/typed_text.h"

namespace kestrune::ui {

void LimitTypedText(HWND edit, Env& env, TypedLimit limit);

}  // namespace kestrune::ui
