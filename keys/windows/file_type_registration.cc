/*
 * Registers the program with the shell by writing a list of registry default values. The file
 * type's own entries come first, the right-click entries are appended, and one loop writes them
 * all before the shell is told. Failures are only reported as diagnostics; the caller gets no
 * result.
 */
#include "keys/windows/file_type_registration.h"

#include <string_view>
#include <vector>

#include "keys/file_type_registration.h"
#include "keys/windows/shell_open_verb.h"
#include "platform/path_syntax.h"

namespace kestrune {
namespace {

void Note(std::ostream* diagnostics, const std::string& line) {
  if (diagnostics != nullptr) *diagnostics << "file-type registration: " << line << '\n';
}

}  // namespace

void RegisterFileTypeIn(UserClasses& classes, const std::string& program_path,
                        std::ostream* diagnostics) {
  if (!IsAbsolutePath(program_path)) {
    return Note(diagnostics,
                "not registered: the program's path \"" + program_path + "\" is not absolute");
  }
  const std::string type = kPswFileTypeName;
  const std::string quoted_program = "\"" + program_path + "\"";
  // The .psw key names the type, and the type's own keys carry the rest. The default value of its
  // shell key selects the open verb, whose command starts the program. The quotes keep a path with
  // spaces one argument: C:\My Apps\k.exe gives "C:\My Apps\k.exe" "%1".
  std::vector<ClassDefaultValue> entries = {
      {".psw", type},
      {type, "暗号化ドキュメント"},
      {type + "\\DefaultIcon", quoted_program + ",0"},
      {type + "\\shell", "open"},
      {type + "\\shell\\open\\command", quoted_program + " \"%1\""},
  };
  const std::vector<ClassDefaultValue> open_verb = OpenVerbEntries(program_path);
  entries.insert(entries.end(), open_verb.begin(), open_verb.end());
  for (const ClassDefaultValue& entry : entries) {
    if (Status set = classes.SetDefaultValue(entry.key, entry.text); !set.ok()) {
      Note(diagnostics, "cannot set " + std::string(kUserClassesRootName) + "\\" + entry.key +
                            ": " + set.reason());
    }
  }
  // Comes after the loop so that the shell finds the new values in place, and runs even when some
  // entries could not be set.
  classes.NotifyAssociationsChanged();
}

// The icon is the program's own resource on Windows: the SVG is Linux's.
// The registry has no output writer: `writer_lines` is never needed.
void RegisterFileType(Env& env, const std::string& program_path, std::string_view icon_svg,
                      std::ostream* diagnostics, const WriterFailureLines& writer_lines) {
  (void)env;
  (void)icon_svg;
  (void)writer_lines;
  RegisterFileTypeIn(*SystemUserClasses(), program_path, diagnostics);
}

}  // namespace kestrune
