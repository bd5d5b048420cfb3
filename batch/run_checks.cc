#include "batch/run_checks.h"

#include "engine/psw_format.h"

namespace kestrune {

std::optional<RunRefusal> CheckPathsGiven(std::span<const GivenPath> paths) {
  for (const GivenPath& path : paths) {
    if (path.given.empty()) return RunRefusal{RunCheck::kNoPath, {}};
  }
  return std::nullopt;
}

std::optional<RunRefusal> CheckRunPaths(Env& env, std::span<const GivenPath> paths) {
  if (std::optional<RunRefusal> refusal = CheckPathsGiven(paths)) return refusal;
  for (const GivenPath& path : paths) {
    if (path.name.empty() || !env.PathExists(std::string(path.name))) {
      return RunRefusal{RunCheck::kPathMissing, std::string(path.given)};
    }
  }
  return std::nullopt;
}

std::optional<RunRefusal> CheckRunPassword(const RunPassword& run) {
  const auto refuse = [](RunCheck check) { return RunRefusal{check, {}}; };
  if (!run.password) return refuse(RunCheck::kUnusableCharacters);
  const std::string_view password = *run.password;
  if (password.empty()) return refuse(RunCheck::kNoPassword);
  // A zero byte would end the password in the header but not in the key.
  if (password.find('\0') != std::string_view::npos) return refuse(RunCheck::kUnusableCharacters);
  if (password.size() > kMaxFieldTextBytes) return refuse(RunCheck::kPasswordTooLong);
  if (run.mode == RunMode::kEncrypt && !run.master_key.empty() && password == run.master_key) {
    return refuse(RunCheck::kPasswordIsMasterKey);
  }
  if (run.deadline < run.today) return refuse(RunCheck::kDeadlineBeforeToday);
  return std::nullopt;
}

std::optional<RunRefusal> CheckRunTargets(const TargetList& targets) {
  if (targets.empty()) return RunRefusal{RunCheck::kNoFiles, {}};
  return std::nullopt;
}

}  // namespace kestrune
