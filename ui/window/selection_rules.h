// The rules by which the window judges a selection and cleans a typed path. Pure functions
// over bytes; safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "batch/target_list.h"
#include "ui/window/text_catalogue.h"

namespace kestrune::ui {

struct SelectionCounts {
  int protected_count = 0;   // entries ending in ".psw" (ASCII case ignored)
  int plain_count = 0;       // every other entry
  bool system_file = false;  // a plain entry may be a system file (MayBeSystemPath)
};
SelectionCounts CountSelection(const TargetList& targets);

// The typed path as the run button takes it: leading blanks and trailing blanks, CR and LF
// dropped; then one pair of enclosing double quotes; then one trailing separator unless it
// ends the path's root ("/", "C:\").
std::string CleanTypedPath(std::string_view typed);

}  // namespace kestrune::ui
