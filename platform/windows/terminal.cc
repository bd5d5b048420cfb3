// The console: the password prompt on CONIN$/CONOUT$ with echo cleared for the read, the wide
// command line, and standard output and error carried as UTF-8 (the wide console calls on a
// console, the bytes themselves on a pipe or a file).
#include <windows.h>
// After windows.h, which it needs:
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <streambuf>
#include <string>

#include "platform/terminal.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/wide_text.h"

namespace kestrune {
namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

OwnedHandle OpenConsole(const wchar_t* name) {
  return OwnedHandle(::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr));
}

void WriteToConsole(HANDLE console, std::wstring_view text) {
  DWORD written = 0;
  (void)::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

class ConsolePrompt final : public SecretPrompt {
 public:
  bool Available() override {
    OwnedHandle input = OpenConsole(L"CONIN$");
    return IsConsole(input.get());
  }

  Status ReadSecret(std::string_view prompt, SecretText* secret) override {
    OwnedHandle input = OpenConsole(L"CONIN$");
    OwnedHandle output = OpenConsole(L"CONOUT$");
    DWORD saved_mode = 0;
    if (!input.valid() || !::GetConsoleMode(input.get(), &saved_mode)) {
      return Status::Error(Status::Code::kOther, "no console");
    }
    std::wstring wide_prompt;
    if (output.valid() && Utf8ToWide(prompt, &wide_prompt))
      WriteToConsole(output.get(), wide_prompt);
    const DWORD quiet_mode = (saved_mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) |
                             ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT;
    (void)::SetConsoleMode(input.get(), quiet_mode);

    // Sized once: a string that grew would leave copies of the line's start behind. A longer
    // line is read to its end (so none of it waits for the next read) and refused.
    std::wstring line;
    line.reserve(kMaxSecretLineBytes);
    bool too_long = false;
    std::array<wchar_t, 256> piece{};
    DWORD read_error = 0;
    for (;;) {
      DWORD got = 0;
      if (!::ReadConsoleW(input.get(), piece.data(), static_cast<DWORD>(piece.size()), &got,
                          nullptr)) {
        read_error = ::GetLastError();
        break;
      }
      if (got == 0) break;
      if (line.size() + got > line.capacity()) {
        too_long = true;
      } else {
        line.append(piece.data(), got);
      }
      if (std::wstring_view(piece.data(), got).find(L'\n') != std::wstring_view::npos) break;
    }
    SecureWipe(piece.data(), piece.size() * sizeof(wchar_t));
    (void)::SetConsoleMode(input.get(), saved_mode);
    // The line's end was not echoed either.
    if (output.valid()) WriteToConsole(output.get(), L"\r\n");

    // What follows the line's end stays in the buffer until the wipe below.
    const std::size_t end = line.find_first_of(L"\r\n");
    std::string utf8 = WideToUtf8(std::wstring_view(line).substr(0, end));
    SecureWipe(line);
    *secret = too_long ? SecretText() : SecretText(utf8);
    SecureWipe(utf8);
    if (read_error != 0) return WindowsError(read_error);
    if (too_long) return Status::Error(Status::Code::kOther, kSecretLineTooLong);
    return Status::Ok();
  }
};

// Standard output or error as UTF-8: a console is written with WriteConsoleW (whole characters
// only; a character cut by the buffer's end waits for its other bytes), anything else receives
// the UTF-8 bytes with WriteFile.
class Utf8StandardStreamBuffer final : public std::streambuf {
 public:
  explicit Utf8StandardStreamBuffer(HANDLE handle) : handle_(handle), console_(IsConsole(handle)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

 protected:
  int_type overflow(int_type c) override {
    if (WritePending(/*all=*/false) != 0) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  int sync() override { return WritePending(/*all=*/true); }

 private:
  // How many of the `size` bytes at `bytes` form whole UTF-8 characters.
  static std::size_t WholeCharacters(const char* bytes, std::size_t size) {
    std::size_t start = size;
    while (start > 0 && size - start < 4) {
      --start;
      const auto byte = static_cast<unsigned char>(bytes[start]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
      const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      return start + length <= size ? size : start;
    }
    return size;
  }

  // Writes what is buffered (on a console without a cut character at the end, unless `all`);
  // 0, or -1 when the handle refuses the bytes.
  int WritePending(bool all) {
    std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    std::size_t ready = console_ && !all ? WholeCharacters(pbase(), size) : size;
    // A full buffer that holds no whole character cannot wait any longer.
    if (ready == 0 && size == buffer_.size()) ready = size;
    bool ok = true;
    if (console_) {
      const int length = static_cast<int>(ready);
      std::wstring wide(ready, L'\0');
      const int units =
          ready == 0 ? 0 : ::MultiByteToWideChar(CP_UTF8, 0, pbase(), length, wide.data(), length);
      for (int done = 0; ok && done < units;) {
        DWORD written = 0;
        ok = ::WriteConsoleW(handle_, wide.data() + done, static_cast<DWORD>(units - done),
                             &written, nullptr) &&
             written > 0;
        done += static_cast<int>(written);
      }
    } else {
      for (std::size_t done = 0; ok && done < ready;) {
        DWORD written = 0;
        ok = ::WriteFile(handle_, pbase() + done, static_cast<DWORD>(ready - done), &written,
                         nullptr) &&
             written > 0;
        done += written;
      }
    }
    const std::size_t rest = size - ready;
    std::memmove(buffer_.data(), pbase() + ready, rest);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    pbump(static_cast<int>(rest));
    return ok ? 0 : -1;
  }

  HANDLE handle_;
  bool console_;
  std::array<char, 4096> buffer_{};
};

// Puts `stream` on a UTF-8 buffer over the standard handle; the buffer lives as long as the
// process (the streams are flushed at its exit).
void CarryAsUtf8(std::ostream& stream, DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  stream.flush();
  stream.rdbuf(new Utf8StandardStreamBuffer(handle));
}

}  // namespace

std::unique_ptr<SecretPrompt> NewTerminalPrompt() { return std::make_unique<ConsolePrompt>(); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(wide[i], LoneSurrogates::kKept));
  // One may be a password (the window's PATH PASSWORD): the parsed copy is wiped.
  for (int i = 0; i < count; ++i) SecureWipe(wide[i], std::wcslen(wide[i]) * sizeof(wchar_t));
  ::LocalFree(wide);
  return arguments;
}

void UseUtf8Console() {
  if (IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)) || IsConsole(::GetStdHandle(STD_ERROR_HANDLE)) ||
      IsConsole(::GetStdHandle(STD_INPUT_HANDLE))) {
    (void)::SetConsoleOutputCP(CP_UTF8);
    (void)::SetConsoleCP(CP_UTF8);
  }
  CarryAsUtf8(std::cout, STD_OUTPUT_HANDLE);
  CarryAsUtf8(std::cerr, STD_ERROR_HANDLE);
}

int StandardErrorTerminalColumns() {
  const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
  if (!IsConsole(handle)) return 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(handle, &info)) return 80;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}

}  // namespace kestrune
