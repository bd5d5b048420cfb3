/*
 * Derives one lock file path from the environment and tries to lock it through the same Env,
 * handing the resulting FileLock to the caller.
 */
#include "platform/single_instance.h"

#include "platform/path_variables.h"

namespace kestrune {

std::string SingleInstanceLockPath(Env& env) {
  if (std::optional<std::string> folder = AbsolutePathVariable(env, kRuntimeFolderVariable)) {
    return JoinPath(*folder, "Kestrune.lock");
  }
  return "/tmp/Kestrune-" + env.UserIdText() + ".lock";
}

std::unique_ptr<FileLock> AcquireSingleInstanceLock(Env& env) {
  return env.TryLockFile(SingleInstanceLockPath(env));
}

}  // namespace kestrune
