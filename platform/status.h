// Status: the outcome of one platform call, with what failed on failure. Owns nothing but its
// text; copyable and cheap when ok. OS error numbers are mapped into a Status once, at the edge
// (one helper in platform/posix, one in platform/windows), and never looked at elsewhere except
// through the named predicates below. The words that say which call failed on which path are
// put together here, for every system alike: "rename a -> b: Permission denied".
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kestrune {

class [[nodiscard]] Status {
 public:
  enum class Code {
    kOk,
    kNotFound,
    kExists,
    kNoSpace,
    kAccessDenied,
    kIsFolder,
    kNotFolder,
    // A file was to be read or changed, and the name is a folder, device, pipe or the like.
    kNotRegularFile,
    // The final name is a symbolic link (or reparse point) the call refuses to follow.
    kIsLink,
    kTooLong,
    // Another program holds the file open in a way that refuses the call (on Windows, a
    // sharing or lock violation): often only for a moment. POSIX never gives it.
    kInUse,
    // A lock taken without waiting (Env::TryLockFile, TryLockExistingFile) has another holder:
    // another run, or a live writer's file. Not a brief state to wait out, as kInUse may be.
    kHeld,
    // A folder a walk does not enter because it is another mount: another file system (or
    // another mount of one) mounted below the folder walked, or on Windows a volume mount
    // point or a junction or symbolic link to a folder.
    kMountPoint,
    kOther
  };

  Status() = default;
  static Status Ok() { return Status(); }
  // A failure in the caller's own words; its reason is the whole message.
  static Status Error(Code code, std::string message) { return Status(code, std::move(message)); }
  // A call on a named file that failed for `reason` (the system's text): the message reads
  // "<operation> <path>: <reason>".
  static Status OnPath(Code code, std::string_view operation, std::string_view path,
                       std::string_view reason);
  // The same for a call on two names (rename, link): "<operation> <from> -> <to>: <reason>".
  static Status OnPaths(Code code, std::string_view operation, std::string_view from,
                        std::string_view to, std::string_view reason);

  // This failure as the call `operation` on `path` (in place of any such context it had);
  // ok stays ok.
  Status On(std::string_view operation, std::string_view path) const;
  Status On(std::string_view operation, std::string_view from, std::string_view to) const;

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  bool IsExists() const { return code_ == Code::kExists; }
  // A name that was to be a folder is a symbolic link (or reparse point) or something else.
  bool IsNotFolder() const { return code_ == Code::kNotFolder; }
  bool IsNotRegularFile() const { return code_ == Code::kNotRegularFile; }
  bool IsLink() const { return code_ == Code::kIsLink; }
  bool IsInUse() const { return code_ == Code::kInUse; }
  bool IsHeld() const { return code_ == Code::kHeld; }
  bool IsMountPoint() const { return code_ == Code::kMountPoint; }
  bool IsAccessDenied() const { return code_ == Code::kAccessDenied; }
  // The whole text: the call and its path(s) where it has them, then the reason, e.g.
  // "write /home/a/.kestrune-0123456789abcdef.tmp: No space left on device"; empty when ok.
  const std::string& message() const { return message_; }
  // The reason alone, e.g. "No space left on device": for a caller whose own words already
  // name the file (a front end's line for one path), so the path is not said twice.
  std::string reason() const { return message_.substr(reason_offset_); }

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
  std::size_t reason_offset_ = 0;  // where the reason starts in message_
};

// One error number of the system's and the code it is reported as: each system's table of
// them is all its mapping (posix_env.cc, windows/wide_text.cc).
struct SystemErrorCode {
  unsigned long number;
  Status::Code code;
};
// The code `number` has in `table`; kOther for a number the table does not name.
Status::Code CodeOfSystemError(unsigned long number, std::span<const SystemErrorCode> table);

}  // namespace kestrune
