// Kestrune.exe: the desktop window on Windows, the window session (ui/window/window_session.h)
// with the Win32 host: COM on the window's thread for the folder browser and the Open dialog,
// and the main window run modally.
#include <windows.h>

#include <objbase.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/library_search.h"
#include "platform/process_exposure.h"
#include "platform/terminal.h"
#include "ui/win32/main_window.h"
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

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  kestrune::LoadLibrariesOnlyFromSystem();
  kestrune::KeepSecretsOutOfDumps();
  Win32WindowSession session;
  return kestrune::ui::RunWindowSession(*kestrune::DefaultEnv(), session);
}
