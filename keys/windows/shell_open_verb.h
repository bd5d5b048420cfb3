// The shell's right-click entry "Kestrune で開く" on every file and every folder: the keys below
// a classes root (the user's, or the machine's for an install for all users) and the default
// value of each, which make Explorer start the program with --open and the clicked path (once
// per selected item; the running window gathers them). Defined once here: the program's own
// registration writes these entries, and the tests hold the hand-written installer script to
// them. No Windows header, so a Linux build's test reads it too.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// Our verb's key name: ours alone, so it never replaces another program's verb (nor "open").
inline constexpr char kOpenVerbName[] = "Kestrune.Open";
// What the menu shows.
inline constexpr char kOpenVerbText[] = "Kestrune で開く";
// The classes that carry the verb: "*" is every file, "Directory" every folder.
inline constexpr std::array<std::string_view, 2> kOpenVerbClasses = {"*", "Directory"};

// One key below a classes root ('\' between its parts) and the text of its default value.
struct ClassDefaultValue {
  std::string key;
  std::string text;
};

// For each class of kOpenVerbClasses, in that order:
//   CLASS\shell\Kestrune.Open            Kestrune で開く
//   CLASS\shell\Kestrune.Open\command    "<program_path>" --open "%1"
inline std::vector<ClassDefaultValue> OpenVerbEntries(std::string_view program_path) {
  const std::string command = "\"" + std::string(program_path) + "\" --open \"%1\"";
  std::vector<ClassDefaultValue> entries;
  for (std::string_view type : kOpenVerbClasses) {
    const std::string verb = std::string(type) + "\\shell\\" + kOpenVerbName;
    entries.push_back({verb, kOpenVerbText});
    entries.push_back({verb + "\\command", command});
  }
  return entries;
}

}  // namespace kestrune
