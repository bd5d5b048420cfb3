// File-type registration on Windows: the .psw type in the user's own classes of the registry
// (UserClasses), so opening a .psw file in the shell starts the program with its path, and the
// right-click entry "Kestrune で開く" on every file and folder (keys/windows/shell_open_verb.h),
// for a copy the installer did not register (the .zip). This
// file's RegisterFileType (declared with the freedesktop entries in keys/file_type_registration.h,
// which are Linux's) writes through the system's classes; tests give their own.
// Runs on the caller's thread; `classes` and the diagnostics stream must outlive the call.
#pragma once

#include <ostream>
#include <string>

#include "platform/windows/user_classes.h"

namespace kestrune {

// The file type's name: the default value of ".psw", and the key below the user's classes that
// holds its description, icon and open verb.
inline constexpr char kPswFileTypeName[] = "Kestrune";

// Writes, each as the default value of its key below the user's classes:
//   .psw                          Kestrune
//   Kestrune                      暗号化ドキュメント
//   Kestrune\DefaultIcon          "<program_path>",0   (the program's first icon)
//   Kestrune\shell                open
//   Kestrune\shell\open\command   "<program_path>" "%1"
// then the right-click entries of OpenVerbEntries(program_path), then tells the shell. A failed
// entry goes as one line to `diagnostics` (may be null) and the entries after it are still written.
// Nothing at all is written when `program_path` is not absolute (empty when the system did not
// say): such an entry could not start the program, and would replace a working one of an earlier
// run.
void RegisterFileTypeIn(UserClasses& classes, const std::string& program_path,
                        std::ostream* diagnostics);

}  // namespace kestrune
