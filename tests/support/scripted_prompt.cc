/*
 * Hands out queued answers front first; the prompt is recorded before the queue is checked, so a
 * failed request is recorded too.
 */
#include "tests/support/scripted_prompt.h"

namespace kestrune::testing {

Status ScriptedPrompt::ReadSecret(std::string_view prompt, SecretText* secret) {
  prompts.emplace_back(prompt);
  if (answers.empty()) return Status::Error(Status::Code::kOther, "script ran out");
  *secret = SecretText(answers.front());
  answers.pop_front();
  return Status::Ok();
}

}  // namespace kestrune::testing
