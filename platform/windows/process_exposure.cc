// No crash dialog and no heap in an error report (SetErrorMode, WerSetFlags); the command line
// blanked in the process's own buffers: the one GetCommandLineW and the process environment
// block share, the ANSI one GetCommandLineA returns, and the C runtime's copies.
#include <windows.h>
// After windows.h, which it needs:
#include <corecrt_startup.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/process_exposure.h"
#include "platform/secure_wipe.h"
#include "platform/windows/command_line.h"

// kernel32's; mingw-w64's werapi.h, which declares it, does not compile on its own.
extern "C" HRESULT WINAPI WerSetFlags(DWORD flags);

namespace kestrune {
namespace {

// WER_FAULT_REPORTING_FLAG_NOHEAP: error reports leave the process's heap out.
constexpr DWORD kErrorReportsWithoutHeap = 1;

// Blanks (spaces) the argument's characters, so the line still parses into the others.
void BlankWideArgument(wchar_t* line, int index) {
  if (line == nullptr) return;
  const std::optional<CommandLineSpan> span = CommandLineArgumentSpan(line, index);
  if (!span) return;
  for (std::size_t i = 0; i < span->length; ++i) line[span->start + i] = L' ';
}

// The same for a line in the ANSI code page: the argument is found in its wide form, and its
// place in the bytes is that of the characters before it.
void BlankAnsiArgument(char* line, int index) {
  if (line == nullptr) return;
  const int bytes = static_cast<int>(std::strlen(line));
  const int units = ::MultiByteToWideChar(CP_ACP, 0, line, bytes, nullptr, 0);
  if (units <= 0) return;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, line, bytes, wide.data(), units);
  const std::optional<CommandLineSpan> span = CommandLineArgumentSpan(wide, index);
  if (span) {
    const auto ansi_length = [&wide](std::size_t from, std::size_t count) {
      return count == 0
                 ? 0
                 : ::WideCharToMultiByte(CP_ACP, 0, wide.data() + from, static_cast<int>(count),
                                         nullptr, 0, nullptr, nullptr);
    };
    const int start = ansi_length(0, span->start);
    const int length = ansi_length(span->start, span->length);
    if (start >= 0 && length >= 0 && start + length <= bytes) {
      for (int i = 0; i < length; ++i) line[start + i] = ' ';
    }
  }
  SecureWipe(wide.data(), wide.size() * sizeof(wchar_t));
}

}  // namespace

void KeepSecretsOutOfDumps() {
  ::SetErrorMode(::GetErrorMode() | SEM_NOGPFAULTERRORBOX);
  (void)::WerSetFlags(kErrorReportsWithoutHeap);
}

void BlankCommandLineArgument(int argc, char** argv, int index) {
  (void)argc;
  (void)argv;
  if (index < 1) return;
  BlankWideArgument(::GetCommandLineW(), index);
  BlankAnsiArgument(::GetCommandLineA(), index);
  // The C runtime's copies: the lines it may have duplicated, and its parsed arguments.
  if (_wcmdln != ::GetCommandLineW()) BlankWideArgument(_wcmdln, index);
  if (_acmdln != ::GetCommandLineA()) BlankAnsiArgument(_acmdln, index);
  if (index < __argc) {
    if (__wargv != nullptr && __wargv[index] != nullptr) {
      SecureWipe(__wargv[index], std::wcslen(__wargv[index]) * sizeof(wchar_t));
    }
    if (__argv != nullptr && __argv[index] != nullptr) {
      SecureWipe(__argv[index], std::strlen(__argv[index]));
    }
  }
}

}  // namespace kestrune
