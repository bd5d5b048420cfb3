// The installer's hand-written registry lines against the right-click entry the program's own
// registration writes (keys/windows/shell_open_verb.h): the install section writes exactly the
// table's keys and values, with the installed program in place of the path, and nothing else
// below the classes; the uninstall section removes each of our values and then each of our keys
// only when it is empty (command before verb), and never a whole tree below the classes. The
// check is shown to notice each kind of drift, on edited copies of the script.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "keys/windows/shell_open_verb.h"

namespace kestrune {
namespace {

constexpr std::string_view kClassesKey = "SHCTX \"Software\\Classes\\";
// The program as the script names it once installed.
constexpr char kInstalledProgram[] = "$INSTDIR\\Kestrune.exe";

std::string ReadScript() {
  std::ifstream file(KESTRUNE_INSTALLER_SCRIPT, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The trimmed lines between `Section "<name>"` and the next SectionEnd.
std::vector<std::string> SectionLines(const std::string& script, std::string_view name) {
  std::vector<std::string> lines;
  std::istringstream stream(script);
  bool inside = false;
  for (std::string line; std::getline(stream, line);) {
    const std::size_t first = line.find_first_not_of(" \t");
    line = first == std::string::npos ? "" : line.substr(first);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line == "Section \"" + std::string(name) + "\"") {
      inside = true;
    } else if (inside && line == "SectionEnd") {
      break;
    } else if (inside) {
      lines.push_back(line);
    }
  }
  return lines;
}

// A text as an NSIS string in double quotes: $\" stands for a quote inside it.
std::string NsisQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("$\\\"") : std::string(1, c);
  return quoted + "\"";
}

std::string ClassKey(const std::string& key) { return std::string(kClassesKey) + key + "\""; }

std::ptrdiff_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// What the script gets wrong about the right-click entry, one line each; empty when nothing.
std::vector<std::string> Drift(const std::string& script) {
  std::vector<std::string> drift;
  const std::vector<std::string> install = SectionLines(script, "Kestrune");
  const std::vector<std::string> uninstall = SectionLines(script, "Uninstall");
  if (install.empty() || uninstall.empty()) return {"no install or no uninstall section"};
  const std::vector<ClassDefaultValue> entries = OpenVerbEntries(kInstalledProgram);

  std::vector<std::string> writes;
  for (const ClassDefaultValue& entry : entries) {
    writes.push_back("WriteRegStr " + ClassKey(entry.key) + " \"\" " + NsisQuoted(entry.text));
    if (IndexOf(install, writes.back()) < 0) drift.push_back("not written: " + writes.back());
  }
  for (const std::string& line : install) {
    if (line.find(kClassesKey) != std::string::npos && IndexOf(writes, line) < 0) {
      drift.push_back("written beyond the table: " + line);
    }
  }

  std::ptrdiff_t child_removed = -1;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const std::string value = "DeleteRegValue " + ClassKey(entry->key) + " \"\"";
    const std::string key = "DeleteRegKey /ifempty " + ClassKey(entry->key);
    const std::ptrdiff_t value_at = IndexOf(uninstall, value);
    const std::ptrdiff_t key_at = IndexOf(uninstall, key);
    if (value_at < 0) drift.push_back("not removed: " + value);
    if (key_at < 0) drift.push_back("not removed: " + key);
    if (value_at >= 0 && key_at >= 0 && key_at < value_at) {
      drift.push_back("the key goes before its value: " + key);
    }
    // Each verb's command key comes last in the table before it: it must be gone first.
    if (entry->key.ends_with("\\command")) {
      child_removed = key_at;
    } else if (key_at >= 0 && key_at < child_removed) {
      drift.push_back("the verb goes before its command: " + key);
    }
  }
  for (const std::string& line : uninstall) {
    if (line.starts_with("DeleteRegKey ") && line.find(kClassesKey) != std::string::npos &&
        !line.starts_with("DeleteRegKey /ifempty ")) {
      drift.push_back("a whole tree below the classes: " + line);
    }
  }
  return drift;
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(InstallerScriptTest, TheRightClickEntryIsTheProgramsOwn) {
  const std::string script = ReadScript();
  ASSERT_FALSE(script.empty()) << KESTRUNE_INSTALLER_SCRIPT;
  const std::vector<std::string> drift = Drift(script);
  EXPECT_TRUE(drift.empty()) << ::testing::PrintToString(drift);
}

TEST(InstallerScriptTest, EachKindOfDriftIsNoticed) {
  const std::string script = ReadScript();
  const std::string verb = "Software\\Classes\\Directory\\shell\\Kestrune.Open";
  const std::string command = verb + "\\command";
  const struct {
    std::string from;
    std::string to;
  } edits[] = {
      // Another text, another command.
      {"\"\" \"Kestrune で開く\"", "\"\" \"Kestrune で開きます\""},
      {"--open $\\\"%1$\\\"", "$\\\"%1$\\\""},
      // An entry of its own beyond the table.
      {"WriteRegStr SHCTX \"Software\\Classes\\*\\shell\\Kestrune.Open\" \"\"",
       "WriteRegStr SHCTX \"Software\\Classes\\*\\shell\\Kestrune.Open\" \"Icon\""},
      // A removal missing, a whole tree removed, our key before its value, the verb before its
      // command.
      {"DeleteRegValue SHCTX \"" + command + "\" \"\"\n", ""},
      {"DeleteRegKey /ifempty SHCTX \"" + verb + "\"\n", "DeleteRegKey SHCTX \"" + verb + "\"\n"},
      {"DeleteRegValue SHCTX \"" + verb + "\" \"\"\n  DeleteRegKey /ifempty SHCTX \"" + verb +
           "\"\n",
       "DeleteRegKey /ifempty SHCTX \"" + verb + "\"\n  DeleteRegValue SHCTX \"" + verb +
           "\" \"\"\n"},
      {"DeleteRegKey /ifempty SHCTX \"" + command + "\"\n  DeleteRegValue SHCTX \"" + verb +
           "\" \"\"\n  DeleteRegKey /ifempty SHCTX \"" + verb + "\"\n",
       "DeleteRegValue SHCTX \"" + verb + "\" \"\"\n  DeleteRegKey /ifempty SHCTX \"" + verb +
           "\"\n  DeleteRegKey /ifempty SHCTX \"" + command + "\"\n"},
  };
  for (const auto& edit : edits) {
    const std::string edited = Replaced(script, edit.from, edit.to);
    EXPECT_FALSE(Drift(edited).empty()) << "unnoticed: " << edit.from << " -> " << edit.to;
  }
}

}  // namespace
}  // namespace kestrune
