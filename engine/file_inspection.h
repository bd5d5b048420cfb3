// FileInspection: what one .psw file says about itself, found by reading only its size and its
// 80-byte header; nothing is written and the body is never deciphered. The questions are
// answered by the same judgement decryption makes (engine/header_verdict.h), so inspect and
// decrypt never disagree. Holds no key material: only yes/no answers. A value; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/file_outcome.h"
#include "engine/psw_format.h"
#include "platform/env.h"
#include "platform/secure_wipe.h"

namespace kestrune {

// Whether a given password opens the file today.
enum class PasswordAnswer { kYes, kWrong, kExpired };

// What an inspection compares the header with. The texts are CP932, as headers hold them.
struct InspectionKeys {
  std::string_view header_key;
  std::string_view master_key;           // the master key in force; empty when none is set
  const SecretText* password = nullptr;  // the password given; null when none was
  std::string_view today;                // YYYYMMDD
};

struct FileInspection {
  std::string path;
  // kNone when the header was read and opened; otherwise why not, and no other field counts.
  Cause cause;
  std::int64_t original_size = 0;
  std::optional<std::string> deadline;    // YYYYMMDD; none when the file never expires
  std::optional<std::int64_t> days_left;  // from today to the deadline; 0 on the deadline day
  bool master_key_recorded = false;
  std::optional<bool> master_key_opens;          // none when no master key is set
  std::optional<PasswordAnswer> password_opens;  // none when no password was given

  bool failed() const { return !cause.ok(); }
};

// Inspects the file at `path`. A file that is not a regular file, cannot be read, is shorter
// than a header, whose header does not open under the header key, or whose size is not the one
// its header implies, comes back with its cause.
FileInspection InspectFile(Env& env, const std::string& path, const InspectionKeys& keys);

// The same questions asked of a header already read and unsealed, of a file of `file_size`
// bytes (at least a header's): what InspectFile answers once the header is in hand.
FileInspection InspectHeader(std::string path, const FileHeader& header, std::int64_t file_size,
                             const InspectionKeys& keys);

}  // namespace kestrune
