// The rules by which the window judges a selection and cleans a typed path. Pure functions
// over bytes; safe from any thread.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "batch/target_list.h"

namespace kestrune::ui {

inline constexpr char kSystemFileNotice[] = "★システムファイルが指定されている可能性があります★";

// The top-level folders of the system, compared (ASCII case ignored, over the name's
// length) with the text after an entry's leading '/'.
inline constexpr std::array<std::string_view, 9> kSystemNames = {
    "bin", "boot", "dev", "etc", "lib", "proc", "sbin", "sys", "usr"};

struct SelectionCounts {
  int protected_count = 0;   // entries ending in ".psw" (ASCII case ignored)
  int plain_count = 0;       // every other entry
  bool system_file = false;  // a plain entry may be a system file
};
SelectionCounts CountSelection(const TargetList& targets);

// The typed path as the run button takes it: leading blanks and trailing blanks, CR and LF
// dropped; then one pair of enclosing double quotes; then one trailing '/' unless the path
// is "/" itself.
std::string CleanTypedPath(std::string_view typed);

}  // namespace kestrune::ui
