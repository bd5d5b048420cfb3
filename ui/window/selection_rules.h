// The rule by which the window cleans a typed path (what a selection asks for is
// batch/selection_mode.h, shared with the page). Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrune::ui {

// The typed path as the run button takes it: leading blanks and trailing blanks, CR and LF
// dropped; then one pair of enclosing double quotes; then one trailing separator unless it
// ends the path's root ("/", "C:\").
std::string CleanTypedPath(std::string_view typed);

}  // namespace kestrune::ui
