/*
 * Tallies a selection's paths as protected or plain and asks for a mode only when exactly one of
 * the two totals is non-zero.
 */
#include "batch/selection_mode.h"

#include "engine/psw_format.h"
#include "platform/path_syntax.h"

namespace kestrune {

void SelectionCounts::Add(std::string_view path) {
  if (IsProtectedPath(path)) {
    ++protected_count;
  } else {
    ++plain_count;
    // Once set, the flag stays set and later paths skip the test.
    if (!system_file && MayBeSystemPath(path)) system_file = true;
  }
}

SelectionCounts CountSelection(const TargetList& targets) {
  SelectionCounts counts;
  for (std::int32_t i = 0; i < targets.count(); ++i) counts.Add(targets[i]);
  return counts;
}

// For example, 3 protected and 1 plain give no mode.
std::optional<RunMode> ModeOfSelection(const SelectionCounts& counts) {
  if (counts.protected_count > 0 && counts.plain_count == 0) return RunMode::kDecrypt;
  if (counts.plain_count > 0 && counts.protected_count == 0) return RunMode::kEncrypt;
  return std::nullopt;
}

}  // namespace kestrune
