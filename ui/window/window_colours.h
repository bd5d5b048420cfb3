// The colours of every dialog: for each control and the kind of colour query it makes, the
// text colour (none: left as it is) drawn with a transparent background over a brush. Colours
// are red, green and blue values; each host turns them into its toolkit's own form. Pure
// functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/control_ids.h"

namespace kestrune::ui {

// How a control asks: editable edit boxes as edits; read-only and disabled edit boxes, static
// texts and check boxes as statics; the dialog's own background; anything else (push buttons,
// scroll bars).
enum class ColourQuery { kEdit, kStatic, kDialog, kOther };

// A colour by its red, green and blue intensities, 0 to 255 each.
struct RgbColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

struct ColourRule {
  std::optional<RgbColour> text;
  RgbColour brush;
};

inline constexpr RgbColour kBlack{0, 0, 0};
inline constexpr RgbColour kWhite{255, 255, 255};
inline constexpr RgbColour kLightGrey{200, 200, 200};
inline constexpr RgbColour kGrey{150, 150, 150};
inline constexpr RgbColour kGreen{0, 255, 0};
inline constexpr RgbColour kRed{255, 0, 0};
inline constexpr RgbColour kBlue{0, 0, 255};

// The bars' colours, set when the main window opens.
inline constexpr RgbColour kFileBarColour{0, 0, 60};
inline constexpr RgbColour kOverallBarColour{0, 60, 0};

ColourRule MainWindowColour(ControlId id, ColourQuery query);
ColourRule AboutBoxColour(AboutBoxId id, ColourQuery query);
ColourRule MasterKeyDialogColour(MasterKeyDialogId id, ColourQuery query);
// The notice's text box takes the notice's own text colour.
ColourRule NoticeColour(NoticeId id, ColourQuery query, RgbColour text_colour);

}  // namespace kestrune::ui
