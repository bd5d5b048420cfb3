// window_probe: looks at and answers the real program's windows from another process, as a
// person at the screen would, for the tests that start Kestrune.exe under Wine:
//   window_probe wait TITLE MS         waits until a top-level dialog titled TITLE shows
//   window_probe gone TITLE MS         waits until no dialog titled TITLE is left
//   window_probe text TITLE ID         prints the text of control ID of that dialog (UTF-8)
//   window_probe answer CAPTION MS     waits for a message box with that caption, prints its
//                                      text (UTF-8) and presses its OK button
//   window_probe close TITLE           asks that dialog to close, as its close box does
//   window_probe send TITLE MESSAGE WPARAM LPARAM
//                                      sends that dialog the message with these parameters
//                                      (numbers, 0x for hex), as any program on the desktop
//                                      may; prints its answer, or fails and prints "error N"
//                                      when none comes in 10 s (the window gone or hung, or the
//                                      system would not send it)
//   window_probe settext TITLE ID TEXT puts TEXT into control ID of that dialog
//   window_probe click TITLE ID        clicks button ID of that dialog (returns at once, also
//                                      when the click opens a modal window)
//   window_probe cmdline TITLE         prints the command line of the process that shows that
//                                      dialog as other processes read it, from its process
//                                      environment block; then, one a line, the C runtime's
//                                      copies in that process: _wcmdln, _acmdln, each __wargv
// Exit status 0 when done, 1 when the window did not come (or go) in time, 2 for bad usage.
#include <windows.h>
// After windows.h, which they need:
#include <psapi.h>
#include <winternl.h>

#include <cstdint>
#include <cwchar>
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

// Reads `size` bytes at `address` in `process`; false when they cannot be read.
bool ReadFrom(HANDLE process, const void* address, void* bytes, std::size_t size) {
  SIZE_T got = 0;
  return ReadProcessMemory(process, address, bytes, size, &got) && got == size;
}

// The text of characters of `Unit` at `address` in `process`, up to its terminating zero.
template <class Unit>
std::basic_string<Unit> TextAt(HANDLE process, const void* address) {
  std::basic_string<Unit> text;
  const auto* at = static_cast<const Unit*>(address);
  Unit unit{};
  while (at != nullptr && text.size() < 4096 && ReadFrom(process, at++, &unit, sizeof unit) &&
         unit != 0) {
    text.push_back(unit);
  }
  return text;
}

// Where the C runtime's exported variable `name` lies in `process`: its place in this process's
// copy of msvcrt.dll, moved to where that process loaded the DLL.
const void* CrtVariableIn(HANDLE process, const char* name) {
  HMODULE own = GetModuleHandleW(L"msvcrt.dll");
  const auto* local =
      own != nullptr ? reinterpret_cast<const char*>(GetProcAddress(own, name)) : nullptr;
  HMODULE modules[512];
  DWORD bytes = 0;
  if (local == nullptr || !EnumProcessModules(process, modules, sizeof modules, &bytes)) {
    return nullptr;
  }
  for (DWORD i = 0; i < bytes / sizeof(HMODULE); ++i) {
    wchar_t base_name[MAX_PATH] = L"";
    GetModuleBaseNameW(process, modules[i], base_name, MAX_PATH);
    if (_wcsicmp(base_name, L"msvcrt.dll") == 0) {
      return reinterpret_cast<const char*>(modules[i]) +
             (local - reinterpret_cast<const char*>(own));
    }
  }
  return nullptr;
}

template <class Value>
Value CrtValueIn(HANDLE process, const char* name) {
  Value value{};
  const void* address = CrtVariableIn(process, name);
  if (address == nullptr || !ReadFrom(process, address, &value, sizeof value)) return Value{};
  return value;
}

std::wstring Widened(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
                          static_cast<int>(wide.size()))));
  return wide;
}

// What `cmdline` prints for the process that shows `window`.
std::wstring CommandLinesOf(HWND window) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process_id);
  if (process == nullptr) return L"(cannot open the process)";
  PROCESS_BASIC_INFORMATION basic{};
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  std::wstring lines = L"(no process environment block)";
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) ==
          0 &&
      ReadFrom(process, basic.PebBaseAddress, &peb, sizeof peb) &&
      ReadFrom(process, peb.ProcessParameters, &parameters, sizeof parameters)) {
    lines.assign(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
    if (!ReadFrom(process, parameters.CommandLine.Buffer, lines.data(),
                  parameters.CommandLine.Length)) {
      lines = L"(unreadable command line)";
    }
  }
  lines += L"\n" + TextAt<wchar_t>(process, CrtValueIn<const wchar_t*>(process, "_wcmdln"));
  lines += L"\n" + Widened(TextAt<char>(process, CrtValueIn<const char*>(process, "_acmdln")));
  const int count = CrtValueIn<int>(process, "__argc");
  const auto arguments = CrtValueIn<const wchar_t* const*>(process, "__wargv");
  for (int i = 0; arguments != nullptr && i < count && i < 64; ++i) {
    const wchar_t* argument = nullptr;
    if (ReadFrom(process, arguments + i, &argument, sizeof argument)) {
      lines += L"\n" + TextAt<wchar_t>(process, argument);
    }
  }
  CloseHandle(process);
  return lines;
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
  if (command == L"cmdline" && argc == 3) {
    HWND dialog = FindDialog(title);
    if (dialog == nullptr) return 1;
    Print(CommandLinesOf(dialog));
    return 0;
  }
  if (command == L"send" && argc == 6) {
    HWND dialog = FindDialog(title);
    if (dialog == nullptr) return 1;
    const auto number = [](const wchar_t* text) { return std::wcstoull(text, nullptr, 0); };
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(
            dialog, static_cast<UINT>(number(argv[3])), static_cast<WPARAM>(number(argv[4])),
            static_cast<LPARAM>(number(argv[5])), SMTO_ABORTIFHUNG, 10000, &answer)) {
      Print(L"error " + std::to_wstring(GetLastError()));
      return 1;
    }
    Print(std::to_wstring(answer));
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
