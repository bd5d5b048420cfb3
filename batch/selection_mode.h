// What a selection of paths says about the run's direction, for every front end that lets the
// user pick files (the window, the offline page): .psw files alone ask for decryption, other
// files alone for encryption, and a mix or nothing leaves the mode as the user set it. Pure
// functions over bytes; safe from any thread.
#pragma once

#include <optional>
#include <string_view>

#include "batch/run_mode.h"
#include "batch/target_list.h"

namespace kestrune {

struct SelectionCounts {
  int protected_count = 0;   // entries ending in ".psw" (ASCII case ignored)
  int plain_count = 0;       // every other entry
  bool system_file = false;  // a plain entry may be a system file (MayBeSystemPath)

  // Counts one more entry.
  void Add(std::string_view path);
};
SelectionCounts CountSelection(const TargetList& targets);

// The mode the selection asks for; none for a mix or an empty selection.
std::optional<RunMode> ModeOfSelection(const SelectionCounts& counts);

}  // namespace kestrune
