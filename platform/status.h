// Status: the outcome of one platform call, with the system's own reason on failure.
// Owns nothing but its text; copyable and cheap when ok. OS error numbers are mapped
// into a Status once, at the edge (platform/posix), and never looked at elsewhere
// except through the named predicates below.
#pragma once

#include <string>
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
    kTooLong,
    // Another program holds the file open in a way that refuses the call (on Windows, a
    // sharing or lock violation): often only for a moment. POSIX never gives it.
    kInUse,
    kOther
  };

  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(Code code, std::string message) { return Status(code, std::move(message)); }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  bool IsExists() const { return code_ == Code::kExists; }
  // A name that was to be a folder is a symbolic link (or reparse point) or something else.
  bool IsNotFolder() const { return code_ == Code::kNotFolder; }
  bool IsInUse() const { return code_ == Code::kInUse; }
  bool IsAccessDenied() const { return code_ == Code::kAccessDenied; }
  // The system's reason, e.g. "No space left on device"; empty when ok.
  const std::string& message() const { return message_; }

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
};

}  // namespace kestrune
