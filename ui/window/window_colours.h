// The colours of every dialog: for each control and the kind of colour query it makes, the
// text colour (none: left as it is) drawn with a transparent background over a brush. Colours
// are COLORREF values, 0x00BBGGRR. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/control_ids.h"

namespace kestrune::ui {

// How a control asks: editable edit boxes as edits; read-only and disabled edit boxes, static
// texts and check boxes as statics; the dialog's own background; anything else (push buttons,
// scroll bars).
enum class ColourQuery { kEdit, kStatic, kDialog, kOther };

struct ColourRule {
  std::optional<std::uint32_t> text;
  std::uint32_t brush = 0;
};

inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kLightGrey = 0xC8C8C8;
inline constexpr std::uint32_t kGrey = 0x969696;
inline constexpr std::uint32_t kGreen = 0x00FF00;
inline constexpr std::uint32_t kRed = 0x0000FF;
inline constexpr std::uint32_t kBlue = 0xFF0000;

// The bars' colours, set when the main window opens.
inline constexpr std::uint32_t kFileBarColour = 0x3C0000;
inline constexpr std::uint32_t kOverallBarColour = 0x003C00;

ColourRule MainWindowColour(ControlId id, ColourQuery query);
ColourRule AboutBoxColour(AboutBoxId id, ColourQuery query);
ColourRule MasterKeyDialogColour(MasterKeyDialogId id, ColourQuery query);
// The notice's text box takes the notice's own text colour.
ColourRule NoticeColour(NoticeId id, ColourQuery query, std::uint32_t text_colorref);

}  // namespace kestrune::ui
