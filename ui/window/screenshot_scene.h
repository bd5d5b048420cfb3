// ScreenshotScene: what both hosts' screenshot programs draw their windows over (the system's
// Env, the build's header key, an idle worker, and the master key both absent and in force), so
// each program holds only its own toolkit's drawing. For tools/screenshots; one thread.
#pragma once

#include <string>

#include "batch/batch_worker.h"
#include "engine/header_key.h"
#include "platform/env.h"
#include "platform/secure_wipe.h"
#include "ui/window/session_keys.h"

namespace kestrune::ui {

struct ScreenshotScene {
  ScreenshotScene() : env(*DefaultEnv()), header_key(ResolveHeaderKey(env)), worker(env) {
    with_key.Set(SecretText("master"));
  }

  Env& env;
  const std::string header_key;
  BatchWorker worker;
  MasterKeyInForce no_key;
  MasterKeyInForce with_key;
};

}  // namespace kestrune::ui
