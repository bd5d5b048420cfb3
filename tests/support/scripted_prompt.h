// ScriptedPrompt: the password prompt of tests. It answers from a queue and records each prompt
// it showed; with `available` false it stands for a program without a terminal. Asked when its
// queue is empty, it returns an error, as a prompt that cannot read does.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace kestrune::testing {

class ScriptedPrompt final : public SecretPrompt {
 public:
  bool Available() override { return available; }
  Status ReadSecret(std::string_view prompt, SecretText* secret) override;

  bool available = true;
  std::deque<std::string> answers;
  std::vector<std::string> prompts;
};

}  // namespace kestrune::testing
