// UserClasses: the file types of the signed-in user, which Windows keeps in the registry below
// HKEY_CURRENT_USER\Software\Classes (per user: no elevation needed), and the shell's notice
// that they changed. Only the default value of a key is written; every other value and sub-key
// is left as it is. No Windows header here, so the core may use it.
// Thread rule: calls are safe from any thread. The object lives for the whole process.
#pragma once

#include <string>

#include "platform/status.h"

namespace kestrune {

// Where the classes live, as regedit names it (for messages).
inline constexpr char kUserClassesRootName[] = "HKEY_CURRENT_USER\\Software\\Classes";

class UserClasses {
 public:
  virtual ~UserClasses() = default;
  // Sets the default (unnamed) value of `key` (a path below the user's classes, its parts
  // separated by '\') to `text` as REG_SZ, creating the key and those above it when missing.
  [[nodiscard]] virtual Status SetDefaultValue(const std::string& key, const std::string& text) = 0;
  // Tells the shell that file associations changed, so it drops what it had cached.
  virtual void NotifyAssociationsChanged() = 0;
};

// The system's own; lives for the whole process.
UserClasses* SystemUserClasses();

}  // namespace kestrune
