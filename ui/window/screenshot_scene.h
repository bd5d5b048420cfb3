// ScreenshotScene: what both hosts' screenshot programs draw their windows over (the system's
// Env, the build's header key, an idle worker, and the master key both absent and in force), so
// each program holds only its own toolkit's drawing; and the sample texts typed into the
// windows in each language. For tools/screenshots; one thread.
#pragma once

#include <string>
#include <string_view>

#include "batch/batch_worker.h"
#include "engine/header_key.h"
#include "platform/env.h"
#include "platform/secure_wipe.h"
#include "texts/text_catalogue.h"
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

// One language's set of screenshots: the files' name prefix and the samples typed in.
struct ScreenshotLanguage {
  Language language;
  std::string_view name_prefix;  // before each file's name ("" for the Japanese set)
  std::string_view documents;    // the user's documents folder, in a path
  std::string_view document;     // a document's name, without its extension
  std::string_view password;     // a typed password
};

inline constexpr ScreenshotLanguage kScreenshotLanguages[] = {
    {Language::kJapanese, "", "文書", "見積書", "パスワード"},
    {Language::kEnglish, "en-", "Documents", "Quote", "password"},
};

}  // namespace kestrune::ui
