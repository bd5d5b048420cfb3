#include "ui/win32/dialog_font.h"

#include <cwchar>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::ui {
namespace {

// The name of the font the system draws `font` with (its full name, which names a stand-in by
// its own name where the face name still reads as the one asked for).
std::wstring DrawnFontName(HDC dc, HFONT font) {
  const HGDIOBJ before = ::SelectObject(dc, font);
  std::wstring name;
  const UINT size = ::GetOutlineTextMetricsW(dc, 0, nullptr);
  if (size >= sizeof(OUTLINETEXTMETRICW)) {
    std::vector<char> buffer(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (::GetOutlineTextMetricsW(dc, size, metrics) != 0) {
      name = reinterpret_cast<const wchar_t*>(buffer.data() +
                                              reinterpret_cast<std::size_t>(metrics->otmpFullName));
    }
  }
  ::SelectObject(dc, before);
  return name;
}

// One smaller font per template font, for the life of the process.
HFONT SmallerFont(const LOGFONTW& designed, int dpi) {
  static std::map<std::pair<std::wstring, LONG>, HFONT> fonts;
  const std::pair key{std::wstring(designed.lfFaceName), designed.lfHeight};
  if (const auto found = fonts.find(key); found != fonts.end()) return found->second;
  LOGFONTW smaller = designed;
  const LONG points =
      ::MulDiv(designed.lfHeight < 0 ? -designed.lfHeight : designed.lfHeight, 72, dpi);
  smaller.lfHeight = -::MulDiv(points - 1, dpi, 72);
  HFONT font = ::CreateFontIndirectW(&smaller);
  fonts.emplace(key, font);
  return font;
}

}  // namespace

void FitStandInFont(HWND dialog) {
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
  LOGFONTW designed{};
  if (font == nullptr || ::GetObjectW(font, sizeof designed, &designed) == 0) return;
  HDC dc = ::GetDC(dialog);
  const std::wstring drawn = DrawnFontName(dc, font);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(dialog, dc);
  const std::size_t face_length = std::wcslen(designed.lfFaceName);
  if (drawn.empty() || drawn.compare(0, face_length, designed.lfFaceName) == 0) return;
  HFONT smaller = SmallerFont(designed, dpi);
  if (smaller == nullptr) return;
  ::SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(smaller), FALSE);
  ::EnumChildWindows(
      dialog,
      [](HWND child, LPARAM new_font) -> BOOL {
        ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(new_font), TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(smaller));
}

}  // namespace kestrune::ui
