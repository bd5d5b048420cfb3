// Kestrune.exe: the desktop window on Windows, the window session (ui/window/window_session.h)
// with the Win32 host: COM on the window's thread for the folder browser and the Open dialog,
// and the main window run modally. `Kestrune.exe --version` prints the version line instead.
#include <windows.h>

#include <objbase.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/product_version.h"
#include "platform/env.h"
#include "platform/library_search.h"
#include "platform/process_exposure.h"
#include "platform/terminal.h"
#include "ui/win32/main_window.h"
#include "ui/win32/message_box.h"
#include "ui/window/window_session.h"

namespace {

class Win32WindowSession final : public kestrune::ui::WindowSessionHost {
 public:
  std::vector<std::string> ArgumentsAsGiven() override {
    return kestrune::ProgramArguments(0, nullptr);
  }
  std::vector<std::string> StartToolkit() override {
    std::vector<std::string> arguments = kestrune::ProgramArguments(0, nullptr);
    if (kestrune::ui::HoldsPassword(arguments)) kestrune::BlankCommandLineArgument(0, nullptr, 2);
    // The folder browser and the Open dialog need COM on this thread.
    com_ = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return arguments;
  }

  void RunMainWindow(kestrune::ui::MainWindowSettings settings) override {
    kestrune::ui::MainWindow window(std::move(settings));
    window.Run();
  }

  void EndToolkit() override {
    if (SUCCEEDED(com_)) ::CoUninitialize();
  }

 private:
  HRESULT com_ = E_FAIL;
};

bool IsVersionQuery() {
  const std::vector<std::string> arguments = kestrune::ProgramArguments(0, nullptr);
  return arguments.size() == 1 && arguments[0] == "--version";
}

bool IsUsableOutput(HANDLE output) {
  return output != nullptr && output != INVALID_HANDLE_VALUE &&
         ::GetFileType(output) != FILE_TYPE_UNKNOWN;
}

bool WriteAll(HANDLE output, std::string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!::WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

// The version line, as the Linux window prints it, goes where a console program's output would:
// the standard output this program was given (a pipe or a file), else the console of the
// program that started it. Started with neither, as from the shell, it shows in a message box.
// The exit status is 1 only when the line could not be written.
int AnswerVersionQuery() {
  const std::string line = kestrune::VersionLine("kestrune");
  const std::string printed = line + "\n";
  const HANDLE given = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (IsUsableOutput(given)) return WriteAll(given, printed) ? 0 : 1;
  if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      const bool written = WriteAll(console, printed);
      ::CloseHandle(console);
      return written ? 0 : 1;
    }
  }
  kestrune::ui::ShowMessageBoxOk(nullptr, line);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  kestrune::LoadLibrariesOnlyFromSystem();
  kestrune::KeepSecretsOutOfDumps();
  // Answered before the single-instance guard and the window, so a window already running
  // does not take it.
  if (IsVersionQuery()) return AnswerVersionQuery();
  Win32WindowSession session;
  kestrune::ui::RunWindowSession(*kestrune::DefaultEnv(), session);
  return 0;
}
