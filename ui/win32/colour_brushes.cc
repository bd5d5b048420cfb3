/*
 * Splits the answer to a colour message into steps: the message yields the kind of query and the
 * control's id, and a rule given by the caller is then applied to the device context and answered
 * with a brush handle. The brushes belong to one shared cache, so a caller must not delete them.
 */
#include "ui/win32/colour_brushes.h"

#include <map>

namespace kestrune::ui {

namespace {

class BrushCache {
 public:
  ~BrushCache() {
    for (const auto& [colour, brush] : brushes_) ::DeleteObject(brush);
  }
  HBRUSH Get(COLORREF colour) {
    // Lookup and insertion are one step, so a repeated colour gets its first handle back.
    auto [it, inserted] = brushes_.try_emplace(colour, nullptr);
    if (inserted) it->second = ::CreateSolidBrush(colour);
    return it->second;
  }

 private:
  std::map<COLORREF, HBRUSH> brushes_;
};

}  // namespace

// Red 255, green 128, blue 0 gives 0x000080FF.
COLORREF ColorRefOf(RgbColour colour) { return RGB(colour.red, colour.green, colour.blue); }

std::optional<ColourQuery> ColourQueryOf(UINT message) {
  switch (message) {
    case WM_CTLCOLOREDIT:
      return ColourQuery::kEdit;
    // Read-only and disabled edit boxes send this message too, so they count as static.
    case WM_CTLCOLORSTATIC:
      return ColourQuery::kStatic;
    case WM_CTLCOLORDLG:
      return ColourQuery::kDialog;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
      return ColourQuery::kOther;
    default:
      return std::nullopt;
  }
}

int ColourQueryControlId(UINT message, LPARAM lparam) {
  // Here lparam is the dialog itself, not a control.
  if (message == WM_CTLCOLORDLG) return -1;
  return ::GetDlgCtrlID(reinterpret_cast<HWND>(lparam));
}

HBRUSH SolidBrushOf(RgbColour colour) {
  static BrushCache cache;
  return cache.Get(ColorRefOf(colour));
}

INT_PTR AnswerColourQuery(HDC dc, const ColourRule& rule) {
  if (rule.text) ::SetTextColor(dc, ColorRefOf(*rule.text));
  ::SetBkMode(dc, TRANSPARENT);
  // What a control still draws opaquely (an edit's selection, its scrolled margin) matches.
  ::SetBkColor(dc, ColorRefOf(rule.brush));
  return reinterpret_cast<INT_PTR>(SolidBrushOf(rule.brush));
}

}  // namespace kestrune::ui
