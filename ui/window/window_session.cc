#include "ui/window/window_session.h"

#include <iostream>
#include <memory>
#include <utility>

#include "batch/batch_worker.h"
#include "engine/header_key.h"
#include "keys/master_key_store.h"
#include "platform/single_instance.h"
#include "ui/window/session_keys.h"

namespace kestrune::ui {

int RunWindowSession(Env& env, WindowSessionHost& host) {
  const std::unique_ptr<SingleInstance> instance = AcquireSingleInstance(env);
  if (!instance) return 0;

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
                                        .diagnostics = &std::cerr});
  // The window refuses to close while a worker runs, so the list is the window's again.
  worker.target_list().ClearTargetList();
  host.EndToolkit();
  return 0;
}

}  // namespace kestrune::ui
