#include "ui/window/window_session.h"

#include <iostream>
#include <memory>
#include <utility>

#include "batch/batch_worker.h"
#include "engine/header_key.h"
#include "keys/master_key_store.h"
#include "platform/open_handoff.h"
#include "platform/single_instance.h"
#include "ui/window/open_command.h"
#include "ui/window/session_keys.h"

namespace kestrune::ui {

bool HoldsPassword(const std::vector<std::string>& arguments) {
  return arguments.size() == 2 && !OpenCommandPaths(arguments);
}

void RunWindowSession(Env& env, WindowSessionHost& host) {
  const std::unique_ptr<SingleInstance> instance = AcquireSingleInstance(env);
  if (!instance) {
    const std::optional<std::vector<std::string>> opened =
        OpenCommandPaths(host.ArgumentsAsGiven());
    if (!opened || opened->empty()) return;
    // Relative paths mean this process's folder, never the window's.
    std::vector<std::string> absolute;
    if (const Status made = AbsoluteOpenPaths(env, *opened, &absolute); !made.ok()) {
      std::cerr << "kestrune: nothing was handed to the open window: " << made.message() << '\n';
      return;
    }
    // Whether the window took them or none was found, the second start ends quietly.
    (void)SendOpenHandoff(env, absolute);
    return;
  }
  const std::unique_ptr<OpenHandoffListener> open_handoff = ListenForOpenHandoff(env);

  std::vector<std::string> arguments = host.StartToolkit();
  const std::string header_key = ResolveHeaderKey(env);
  MasterKeyInForce master_key;
  master_key.Set(LoadMasterKey(env, header_key));
  BatchWorker worker(env);
  host.RunMainWindow(MainWindowSettings{.env = env,
                                        .worker = worker,
                                        .masterKey = master_key,
                                        .header_key = header_key,
                                        .arguments = std::move(arguments),
                                        .diagnostics = &std::cerr,
                                        .open_handoff = open_handoff.get()});
  // The window refuses to close while a worker runs, so the list is the window's again.
  worker.target_list().ClearTargetList();
  host.EndToolkit();
}

}  // namespace kestrune::ui
