// Kestrune.exe: the desktop window on Windows. One instance per logon session (a second start
// ends at once and silently), then the master key, the main window run until it closes, and
// the target list freed.
#include <windows.h>

#include <objbase.h>

#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_worker.h"
#include "engine/header_key.h"
#include "keys/master_key_store.h"
#include "platform/env.h"
#include "platform/library_search.h"
#include "platform/process_exposure.h"
#include "platform/terminal.h"
#include "ui/win32/main_window.h"
#include "ui/window/session_keys.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  kestrune::LoadLibrariesOnlyFromSystem();
  kestrune::KeepSecretsOutOfDumps();
  // PATH PASSWORD: the window keeps the password and wipes it; other processes no longer see
  // it on the command line.
  std::vector<std::string> arguments = kestrune::ProgramArguments(0, nullptr);
  if (arguments.size() == 2) kestrune::BlankCommandLineArgument(0, nullptr, 2);
  // Owned until the process ends; never released or closed before.
  HANDLE instance = ::CreateMutexW(nullptr, TRUE, L"Kestrune");
  if (instance == nullptr || ::GetLastError() == ERROR_ALREADY_EXISTS) return 0;

  // The folder browser and the Open dialog need COM on this thread.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  kestrune::Env& env = *kestrune::DefaultEnv();
  const std::string header_key = kestrune::ResolveHeaderKey(env);
  kestrune::ui::MasterKeyInForce master_key;
  master_key.Set(kestrune::LoadMasterKey(env, header_key));
  kestrune::BatchWorker worker(env);
  {
    kestrune::ui::MainWindow window(
        kestrune::ui::MainWindowSettings{.env = env,
                                         .worker = worker,
                                         .masterKey = master_key,
                                         .header_key = header_key,
                                         .arguments = std::move(arguments),
                                         .diagnostics = &std::cerr});
    window.Run();
  }
  worker.targetList().ClearTargetList();
  if (SUCCEEDED(com)) ::CoUninitialize();
  return 0;
}
