#include "platform/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/path_variables.h"

namespace kestrune {
namespace {

constexpr char kLockName[] = "Kestrune.lock";

// True when `folder` is a folder (not a link) of the effective user's that no one else may
// write to.
bool IsPrivateFolder(const std::string& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

// `path` without separators at its end ("/" stays): a final separator would make lstat follow
// a link.
std::string WithoutFinalSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The folder the lock lives in: the session's runtime folder when it is the user's own private
// folder, or else the user's cache folder, which is made and checked before use. The lock's
// holder and the hand-off's sender both find it here, so both ends agree.
struct LockFolder {
  std::string path;
  bool in_home = false;
};

std::optional<LockFolder> FindLockFolder(Env& env) {
  if (std::optional<std::string> runtime = AbsolutePathVariable(env, kRuntimeFolderVariable)) {
    std::string folder = WithoutFinalSeparators(std::move(*runtime));
    if (IsPrivateFolder(folder)) return LockFolder{std::move(folder), false};
  }
  if (std::optional<std::string> home = AbsolutePathVariable(env, kHomeVariable)) {
    return LockFolder{JoinPath(*home, ".cache/kestrune"), true};
  }
  return std::nullopt;
}

bool MakeFolderIfMissing(const std::string& folder) {
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The POSIX guard: the lock on the file.
class LockedInstance final : public SingleInstance {
 public:
  explicit LockedInstance(std::unique_ptr<FileLock> lock) : lock_(std::move(lock)) {}

 private:
  std::unique_ptr<FileLock> lock_;
};

}  // namespace

std::optional<std::string> SingleInstanceLockPath(Env& env) {
  const std::optional<LockFolder> folder = FindLockFolder(env);
  if (!folder) return std::nullopt;
  return JoinPath(folder->path, kLockName);
}

std::unique_ptr<SingleInstance> AcquireSingleInstance(Env& env) {
  const std::optional<LockFolder> folder = FindLockFolder(env);
  if (!folder) return nullptr;
  if (folder->in_home) {
    const std::string cache = folder->path.substr(0, folder->path.rfind('/'));
    if (!MakeFolderIfMissing(cache) || !MakeFolderIfMissing(folder->path) ||
        !IsPrivateFolder(folder->path)) {
      return nullptr;
    }
  }
  std::unique_ptr<FileLock> lock;
  if (!env.TryLockFile(JoinPath(folder->path, kLockName), &lock).ok()) return nullptr;
  return std::make_unique<LockedInstance>(std::move(lock));
}

}  // namespace kestrune
