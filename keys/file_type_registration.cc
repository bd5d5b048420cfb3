#include "keys/file_type_registration.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "build_settings.h"
#include "engine/output_writer.h"
#include "engine/small_file_write.h"
#include "keys/data_folder.h"
#include "platform/path_variables.h"

namespace kestrune {
namespace {

// Folders we make for the entries: the XDG base directory rule for a missing folder.
constexpr std::uint32_t kEntryFolderPermissions = 0700;
// Nothing secret is in the entries; other programs of the session read them.
constexpr std::uint32_t kEntryFilePermissions = 0644;

constexpr std::string_view kDefaultApplicationsGroup = "[Default Applications]";

std::string OurDefaultApplicationLine() {
  return std::string(kPswMimeType) + "=" + kDesktopEntryName;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One line of a key file: its text and what ends it ("\n", "\r\n", or nothing at the end).
struct Line {
  std::string_view text;
  std::string_view end;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view whole = newline == std::string_view::npos ? text : text.substr(0, newline + 1);
    text.remove_prefix(whole.size());
    std::size_t end_size = whole.ends_with("\r\n") ? 2 : whole.ends_with('\n') ? 1 : 0;
    lines.push_back(
        {whole.substr(0, whole.size() - end_size), whole.substr(whole.size() - end_size)});
  }
  return lines;
}

bool IsGroupHeader(std::string_view line) { return TrimBlanks(line).starts_with('['); }

bool IsOurDefaultLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  return equals != std::string_view::npos && TrimBlanks(line.substr(0, equals)) == kPswMimeType;
}

// Writes and reports the entries of one registration.
class Registration {
 public:
  Registration(Env& env, std::ostream* diagnostics, const WriterFailureLines& writer_lines)
      : env_(env), diagnostics_(diagnostics), writer_lines_(writer_lines) {}

  void WriteEntry(const std::string& path, std::string_view text,
                  std::uint32_t permissions = kEntryFilePermissions) {
    const std::size_t slash = path.rfind('/');
    if (Status made = MakeFolders(env_, path.substr(0, slash), kEntryFolderPermissions);
        !made.ok()) {
      return Note("cannot write " + path + ": " + made.reason());
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    if (Cause written = WriteSmallFileDurably(env_, path, bytes, permissions); !written.ok()) {
      if (diagnostics_ != nullptr && writer_lines_) *diagnostics_ << writer_lines_(written);
      Note("cannot write " + path + ": " + StatusOfWriteFailure(written).reason());
    }
  }

  // Our default line goes into the user's list; the list is rewritten only when it could be
  // read whole (or does not exist yet), so no other line can be lost.
  void UpdateMimeAppsList(const std::string& path) {
    FileInfo info;
    std::string text;
    std::uint32_t permissions = kEntryFilePermissions;
    if (Status found = env_.StatPath(path, &info); found.ok()) {
      if (info.kind != FileInfo::Kind::kRegular) {
        return Note("left " + path + " alone: not a regular file");
      }
      if (Status read = ReadWholeFile(path, &text); !read.ok()) {
        return Note("left " + path + " alone: cannot read it: " + read.reason());
      }
      permissions = info.permissions & 07777;
    } else if (!found.IsNotFound()) {
      return Note("left " + path + " alone: " + found.reason());
    }
    WriteEntry(path, WithOurDefaultApplication(text), permissions);
  }

  void RunWhenPresent(const std::vector<std::string>& argv) {
    Status status = env_.RunProgram(argv);
    if (status.IsNotFound()) return Note(argv[0] + " is not on PATH; skipped");
    if (!status.ok()) Note(status.message());
  }

  void Note(const std::string& line) {
    if (diagnostics_ != nullptr) *diagnostics_ << "file-type registration: " << line << '\n';
  }

 private:
  Status ReadWholeFile(const std::string& path, std::string* text) {
    std::unique_ptr<SourceFile> file;
    if (Status opened = env_.OpenSource(path, &file); !opened.ok()) return opened;
    std::uint8_t buffer[16384];
    for (;;) {
      std::size_t got = 0;
      if (Status read = file->Read(buffer, sizeof buffer, &got); !read.ok()) return read;
      if (got == 0) return Status::Ok();
      text->append(reinterpret_cast<const char*>(buffer), got);
    }
  }

  Env& env_;
  std::ostream* diagnostics_;
  const WriterFailureLines& writer_lines_;
};

}  // namespace

// The glob outweighs the default 50, since the shared MIME database already gives *.psw to
// another type; readers that honour weights then pick ours.
std::string MimePackageText() {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"") +
         kPswMimeType +
         "\">\n"
         "    <comment>暗号化ドキュメント</comment>\n"
         "    <comment xml:lang=\"ja\">暗号化ドキュメント</comment>\n"
         "    <generic-icon name=\"package-x-generic\"/>\n"
         "    <glob pattern=\"*.psw\" weight=\"80\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

std::string DesktopEntryText(std::string_view program_path) {
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Kestrune\n"
             "Name[ja]=ケストルーン\n"
             "Comment=Encrypt and decrypt files with a password\n"
             "Comment[ja]=パスワードでファイルを暗号化・復号化します\n"
             "Keywords=encrypt;decrypt;password;psw;\n"
             "Keywords[ja]=暗号化;復号化;パスワード;\n"
             "Icon=kestrune\n"
             "X-Kestrune-Version=") +
         build::kVersion + "\nExec=" + DesktopExecValue(program_path) +
         "\nMimeType=" + kDesktopEntryMimeTypes +
         "\n"
         "Categories=Utility;\n"
         "Terminal=false\n";
}

std::string DesktopExecValue(std::string_view program_path) {
  // The quoting rule of Exec arguments first...
  std::string quoted = "\"";
  for (char c : program_path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  // ...then the field-code rule (a literal percent is doubled) and the escapes every string
  // value of a desktop entry goes through, which readers undo before unquoting.
  std::string value;
  for (char c : quoted) {
    switch (c) {
      case '%':
        value += "%%";
        break;
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value.push_back(c);
    }
  }
  return value + " --open %F";
}

// KDE's format: a Service of the KonqPopupMenu/Plugin type (which KDE Frameworks 5 asks for and 6
// ignores) for every file (the pseudo-type all/allfiles) and every folder, its one action the
// visible entry. The group's own Name is what the format requires, never shown.
std::string ServiceMenuText(std::string_view program_path) {
  return "[Desktop Entry]\n"
         "Type=Service\n"
         "Name=Kestrune\n"
         "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
         "MimeType=all/allfiles;inode/directory;\n"
         "Actions=openWithKestrune;\n"
         "\n"
         "[Desktop Action openWithKestrune]\n"
         "Name=Open with Kestrune\n"
         "Name[ja]=Kestrune で開く\n"
         "Icon=kestrune\n"
         "Exec=" +
         DesktopExecValue(program_path) + "\n";
}

std::string WithOurDefaultApplication(std::string_view mimeapps_list) {
  const std::vector<Line> lines = SplitLines(mimeapps_list);
  const std::string ours = OurDefaultApplicationLine();
  std::string result;
  std::size_t header = 0;
  while (header < lines.size() && TrimBlanks(lines[header].text) != kDefaultApplicationsGroup) {
    ++header;
  }
  if (header == lines.size()) {
    result = mimeapps_list;
    if (!result.empty() && !result.ends_with('\n')) result.push_back('\n');
    if (!result.empty() && !result.ends_with("\n\n")) result.push_back('\n');
    return result.append(kDefaultApplicationsGroup).append("\n").append(ours).append("\n");
  }
  std::size_t group_end = header + 1;
  std::optional<std::size_t> first_ours;
  for (; group_end < lines.size() && !IsGroupHeader(lines[group_end].text); ++group_end) {
    if (!first_ours && IsOurDefaultLine(lines[group_end].text)) first_ours = group_end;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const std::string_view end = line.end.empty() && i == header ? "\n" : line.end;
    if (i > header && i < group_end && IsOurDefaultLine(line.text)) {
      // The first line of ours is replaced where it stands; any later one is dropped.
      if (i == first_ours) result.append(ours).append(end.empty() ? "\n" : end);
      continue;
    }
    result.append(line.text).append(end);
    if (i == header && !first_ours) result.append(ours).append("\n");
  }
  return result;
}

void RegisterFileType(Env& env, const std::string& program_path, std::string_view icon_svg,
                      std::ostream* diagnostics, const WriterFailureLines& writer_lines) {
  Registration registration(env, diagnostics, writer_lines);
  // An entry that cannot start the program would replace a working one of an earlier run.
  if (!program_path.starts_with('/')) {
    return registration.Note("not registered: the program's path \"" + program_path +
                             "\" is not absolute");
  }
  const std::optional<std::string> data = UserBaseFolder(env, kUserDataVariable, kUserDataHomeTail);
  if (data) {
    registration.WriteEntry(JoinPath(*data, kMimePackagePath), MimePackageText());
    registration.WriteEntry(JoinPath(*data, kDesktopEntryPath), DesktopEntryText(program_path));
    if (!icon_svg.empty()) registration.WriteEntry(JoinPath(*data, kIconPath), icon_svg);
  } else {
    registration.Note("no data folder: neither XDG_DATA_HOME nor HOME holds an absolute path");
  }
  if (std::optional<std::string> config =
          UserBaseFolder(env, kUserConfigVariable, kUserConfigHomeTail)) {
    registration.UpdateMimeAppsList(JoinPath(*config, kMimeAppsListName));
  } else {
    registration.Note("no config folder: neither XDG_CONFIG_HOME nor HOME holds an absolute path");
  }
  if (data) {
    registration.RunWhenPresent({"update-mime-database", JoinPath(*data, "mime")});
    registration.RunWhenPresent({"update-desktop-database", JoinPath(*data, "applications")});
  }
}

}  // namespace kestrune
