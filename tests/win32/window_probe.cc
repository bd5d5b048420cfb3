// window_probe: looks at and answers the real program's windows from another process, as a
// person at the screen would, for the tests that start Kestrune.exe under Wine:
//   window_probe wait TITLE MS         waits until a top-level dialog titled TITLE shows
//   window_probe gone TITLE MS         waits until no dialog titled TITLE is left
//   window_probe text TITLE ID         prints the text of control ID of that dialog (UTF-8)
//   window_probe answer CAPTION MS     waits for a message box with that caption, prints its
//                                      text (UTF-8) and presses its OK button
//   window_probe close TITLE           asks that dialog to close, as its close box does
//   window_probe settext TITLE ID TEXT puts TEXT into control ID of that dialog
//   window_probe click TITLE ID        clicks button ID of that dialog (returns at once, also
//                                      when the click opens a modal window)
// Exit status 0 when done, 1 when the window did not come (or go) in time, 2 for bad usage.
#include <windows.h>

#include <string>
#include <vector>

namespace {

void Print(const std::wstring& text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), length,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written,
            nullptr);
}

// Asked of the window itself: GetWindowText gives only a caption for a window of another
// process, never the text an edit box holds.
std::wstring TextOf(HWND window) {
  const auto length = static_cast<std::size_t>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::vector<wchar_t> buffer(length + 1);
  ::SendMessageW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

HWND FindDialog(const std::wstring& title) { return FindWindowW(L"#32770", title.c_str()); }

// Polls for `wanted` to hold, every 20 ms, for at most `ms` milliseconds.
template <class Wanted>
bool WaitFor(Wanted wanted, int ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
  for (;;) {
    if (wanted()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(20);
  }
}

// The message text of a message box: its static control (id 0xFFFF).
std::wstring MessageText(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  return text != nullptr ? TextOf(text) : std::wstring();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring command = argv[1];
  const std::wstring title = argv[2];
  if ((command == L"wait" || command == L"gone" || command == L"answer") && argc == 4) {
    const int ms = _wtoi(argv[3]);
    if (command == L"wait")
      return WaitFor([&] { return FindDialog(title) != nullptr; }, ms) ? 0 : 1;
    if (command == L"gone")
      return WaitFor([&] { return FindDialog(title) == nullptr; }, ms) ? 0 : 1;
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = FindDialog(title)) != nullptr; }, ms)) return 1;
    Sleep(100);  // let it finish drawing its text
    Print(MessageText(box));
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    return WaitFor([&] { return !IsWindow(box); }, 5000) ? 0 : 1;
  }
  if (command == L"text" && argc == 4) {
    HWND dialog = FindDialog(title);
    if (dialog == nullptr) return 1;
    HWND control = GetDlgItem(dialog, _wtoi(argv[3]));
    if (control == nullptr) return 1;
    Print(TextOf(control));
    return 0;
  }
  if (command == L"settext" && argc == 5) {
    HWND dialog = FindDialog(title);
    HWND control = dialog != nullptr ? GetDlgItem(dialog, _wtoi(argv[3])) : nullptr;
    if (control == nullptr) return 1;
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]));
    return 0;
  }
  if (command == L"click" && argc == 4) {
    HWND dialog = FindDialog(title);
    const int id = _wtoi(argv[3]);
    HWND button = dialog != nullptr ? GetDlgItem(dialog, id) : nullptr;
    if (button == nullptr) return 1;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return 0;
  }
  if (command == L"close" && argc == 3) {
    HWND dialog = FindDialog(title);
    if (dialog == nullptr) return 1;
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
  }
  return 2;
}
