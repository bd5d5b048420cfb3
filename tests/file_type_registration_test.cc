#include "keys/file_type_registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using testing::ModeOf;
using testing::ReadText;
using testing::WriteText;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs a command line (each word quoted for the shell) and returns its standard output.
std::string Output(const std::vector<std::string>& words) {
  std::string command;
  for (const std::string& word : words) {
    command += " '";
    for (char c : word) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
  }
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      output.append(buffer, got);
    }
    ::pclose(pipe);
  }
  return output;
}

constexpr char kOurLine[] = "application/x-kestrune-psw=kestrune.desktop";

// A desktop entry file read by the format's rules: [Group] headers, Key=Value lines (blanks
// around '=' ignored), comments and blank lines; any other line, a key outside a group, a group
// or key given twice, is unreadable.
using DesktopGroup = std::map<std::string, std::string>;
struct DesktopFile {
  std::map<std::string, DesktopGroup> groups;
  std::vector<std::string> unreadable_lines;
};

DesktopFile ReadDesktopFile(const std::string& text) {
  DesktopFile file;
  DesktopGroup* group = nullptr;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    if (line.starts_with('[') && line.ends_with(']')) {
      auto [it, added] = file.groups.try_emplace(line.substr(1, line.size() - 2));
      group = added ? &it->second : nullptr;
      if (!added) file.unreadable_lines.push_back(line);
      continue;
    }
    const std::size_t equals = line.find('=');
    const auto trimmed = [](std::string part) {
      part.erase(0, part.find_first_not_of(' '));
      part.erase(part.find_last_not_of(' ') + 1);
      return part;
    };
    if (group == nullptr || equals == std::string::npos ||
        !group->try_emplace(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)))
             .second) {
      file.unreadable_lines.push_back(line);
    }
  }
  return file;
}

std::string Value(const DesktopGroup& group, const std::string& key) {
  const auto it = group.find(key);
  return it == group.end() ? std::string() : it->second;
}

// The items of a list value ("a;b;"), in order.
std::vector<std::string> ListOf(const std::string& value) {
  std::vector<std::string> items;
  std::istringstream parts(value);
  for (std::string item; std::getline(parts, item, ';');) items.push_back(item);
  return items;
}

class FileTypeRegistrationTest : public ::testing::Test {
 protected:
  FileTypeRegistrationTest()
      : data_(folder_ / "data"), config_(folder_ / "config"), home_(folder_ / "home") {
    env_.faults().environment["XDG_DATA_HOME"] = data_;
    env_.faults().environment["XDG_CONFIG_HOME"] = config_;
    env_.faults().environment["HOME"] = home_;
  }

  std::string MimeAppsList() const { return config_ + "/mimeapps.list"; }
  // A clean environment for the desktop's own tools, pointed at the test's folders.
  std::vector<std::string> ToolEnvironment() const {
    return {"env",
            "-i",
            "PATH=" + std::string(std::getenv("PATH")),
            "HOME=" + home_,
            "XDG_DATA_HOME=" + data_,
            "XDG_CONFIG_HOME=" + config_,
            "XDG_DATA_DIRS=/usr/share"};
  }

  // A program at a path that needs every kind of quoting, which records its arguments (their
  // count, then one a line) for LaunchedArguments.
  std::string MakeRecordingProgram() {
    const std::string program_folder = folder_ / "my \"tools\" $HOME `id` back\\slash";
    fs::create_directories(program_folder);
    const std::string program = program_folder + "/kestrune";
    WriteText(program, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + Record() + ".tmp' && mv '" +
                           Record() + ".tmp' '" + Record() + "'\n");
    ::chmod(program.c_str(), 0755);
    return program;
  }
  // A selection as a file manager hands it over: a .psw file, a file with a Japanese name, a
  // folder (each name with a blank).
  std::vector<std::string> MakeSelection() {
    const std::vector<std::string> selection = {folder_ / "a report.psw", folder_ / "メモ 1.txt",
                                                folder_ / "my photos"};
    testing::WriteFile(selection[0], {1});
    testing::WriteFile(selection[1], {2});
    fs::create_directories(selection[2]);
    return selection;
  }
  // Launches the desktop entry at `entry` with `selection` through GLib, as a file manager
  // does, and returns what the recording program it starts recorded ("" when it did not run).
  std::string LaunchedArguments(const std::string& entry,
                                const std::vector<std::string>& selection) {
    fs::remove(Record());
    std::vector<std::string> launch = ToolEnvironment();
    launch.insert(launch.end(), {"gio", "launch", entry});
    launch.insert(launch.end(), selection.begin(), selection.end());
    EXPECT_EQ(Output(launch), "");
    // gio does not wait for the program; give it time to write its record.
    for (int tries = 0; tries < 300 && !fs::exists(Record()); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(Record()) ? ReadText(Record()) : std::string();
  }
  std::string Record() const { return folder_ / "arguments"; }

  testing::TempFolder folder_;
  const std::string data_, config_, home_;
  FaultEnv env_{DefaultEnv()};
  std::ostringstream diagnostics_;
};

TEST_F(FileTypeRegistrationTest, WritesEachEntryExactly) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n";
  RegisterFileType(env_, "/opt/kestrune/bin/kestrune", svg, &diagnostics_);

  EXPECT_EQ(ReadText(data_ + "/mime/packages/kestrune.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"application/x-kestrune-psw\">\n"
            "    <comment>暗号化ドキュメント</comment>\n"
            "    <comment xml:lang=\"ja\">暗号化ドキュメント</comment>\n"
            "    <generic-icon name=\"package-x-generic\"/>\n"
            "    <glob pattern=\"*.psw\" weight=\"80\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");
  EXPECT_EQ(ReadText(data_ + "/applications/kestrune.desktop"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Kestrune\n"
            "Name[ja]=ケストルーン\n"
            "Comment=Encrypt and decrypt files with a password\n"
            "Comment[ja]=パスワードでファイルを暗号化・復号化します\n"
            "Keywords=encrypt;decrypt;password;psw;\n"
            "Keywords[ja]=暗号化;復号化;パスワード;\n"
            "Icon=kestrune\n"
            "X-Kestrune-Version=2.0.0.0\n"
            "Exec=\"/opt/kestrune/bin/kestrune\" --open %F\n"
            "MimeType=application/x-kestrune-psw;inode/directory;application/octet-stream;\n"
            "Categories=Utility;\n"
            "Terminal=false\n");
  EXPECT_EQ(ReadText(data_ + "/icons/hicolor/scalable/apps/kestrune.svg"), svg);
  EXPECT_EQ(ReadText(MimeAppsList()), std::string("[Default Applications]\n") + kOurLine + "\n");
  for (const char* file : {"/mime/packages/kestrune.xml", "/applications/kestrune.desktop"}) {
    EXPECT_EQ(ModeOf(data_ + file), 0644u) << file;
  }
  EXPECT_FALSE(fs::exists(home_)) << "nothing goes to HOME when the XDG folders are set";

  // Both caches are refreshed after the files are in place, each when its tool is present.
  EXPECT_EQ(env_.calls(FaultOperation::kRunProgram), 2);
  const std::vector<std::string> trace = env_.trace();
  if (OnPath("update-mime-database")) {
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "run update-mime-database " + data_ + "/mime"),
              1);
    EXPECT_TRUE(fs::exists(data_ + "/mime/globs2"));
  }
  if (OnPath("update-desktop-database")) {
    EXPECT_EQ(trace.back(), "run update-desktop-database " + data_ + "/applications");
  }
}

TEST_F(FileTypeRegistrationTest, FallsBackToHomeAndSkipsAnEmptyIcon) {
  env_.faults().environment["XDG_DATA_HOME"] = "relative/data";
  env_.faults().environment["XDG_CONFIG_HOME"] = std::nullopt;
  env_.faults().run_program = FaultSwitch::FromNth(1);
  RegisterFileType(env_, "/usr/bin/kestrune", "", &diagnostics_);

  EXPECT_TRUE(fs::is_regular_file(home_ + "/.local/share/applications/kestrune.desktop"));
  EXPECT_TRUE(fs::is_regular_file(home_ + "/.local/share/mime/packages/kestrune.xml"));
  EXPECT_FALSE(fs::exists(home_ + "/.local/share/icons"));
  EXPECT_EQ(ReadText(home_ + "/.config/mimeapps.list"),
            std::string("[Default Applications]\n") + kOurLine + "\n");
  EXPECT_FALSE(fs::exists(folder_ / "relative"));
  EXPECT_EQ(ModeOf(home_ + "/.local/share/applications"), 0700u);
  EXPECT_NE(diagnostics_.str().find("run program"), std::string::npos) << diagnostics_.str();
}

TEST_F(FileTypeRegistrationTest, WithoutAnAbsoluteProgramPathNothingIsReplaced) {
  fs::create_directories(config_);
  const std::string earlier = "[Default Applications]\n" + std::string(kOurLine) + "\n";
  WriteText(MimeAppsList(), earlier);
  for (const char* program : {"", "kestrune", "bin/kestrune"}) {
    diagnostics_.str("");
    RegisterFileType(env_, program, "<svg/>", &diagnostics_);
    EXPECT_EQ(diagnostics_.str(), "file-type registration: not registered: the program's path \"" +
                                      std::string(program) + "\" is not absolute\n");
  }
  EXPECT_FALSE(fs::exists(data_));
  EXPECT_EQ(ReadText(MimeAppsList()), earlier);
  EXPECT_EQ(env_.calls(FaultOperation::kRunProgram), 0);
}

// Exec values by the desktop-entry format: the quoting rule for one argument, the
// doubled percent of field codes, and the backslash escape of every string value (its own
// examples: a literal '$' in a quoted argument is written \\$, a backslash \\\\).
TEST(DesktopExecValueTest, QuotesThePathAsOneArgument) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/kestrune", R"("/usr/bin/kestrune" --open %F)"},
      {"/opt/My Tools/kestrune", R"("/opt/My Tools/kestrune" --open %F)"},
      {"/opt/say \"hi\"/k", R"("/opt/say \\"hi\\"/k" --open %F)"},
      {"/opt/$HOME/k", R"("/opt/\\$HOME/k" --open %F)"},
      {"/opt/100%/k", R"("/opt/100%%/k" --open %F)"},
      {"/opt/`id`/k", R"("/opt/\\`id\\`/k" --open %F)"},
      {"/opt/back\\slash/k", R"("/opt/back\\\\slash/k" --open %F)"},
      {"/opt/a\nb/k", R"("/opt/a\nb/k" --open %F)"},
      {"/opt/ケストルーン/k", R"("/opt/ケストルーン/k" --open %F)"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(DesktopExecValue(path), expected) << path;
}

// KDE's service menu as the generator writes it for the package, read as a desktop entry: a
// Service for every file and every folder with one action, named in English and Japanese, whose
// Exec GLib expands (launching an application entry that carries it, as KDE's launcher reads the
// same rules) into the program with --open and each selected path. desktop-file-validate finds
// nothing wrong but what the freedesktop format does not know of KDE's service menus (the
// Service type's MimeType and Actions keys, the pseudo-type all/allfiles).
TEST_F(FileTypeRegistrationTest, TheServiceMenuOpensTheSelectionWithTheProgram) {
  const std::string program = MakeRecordingProgram();
  const std::string text = ServiceMenuText(program);
  const DesktopFile menu = ReadDesktopFile(text);
  ASSERT_TRUE(menu.unreadable_lines.empty()) << menu.unreadable_lines.front();
  ASSERT_TRUE(menu.groups.contains("Desktop Entry")) << text;
  const DesktopGroup& entry = menu.groups.at("Desktop Entry");
  EXPECT_EQ(Value(entry, "Type"), "Service");
  EXPECT_FALSE(Value(entry, "Name").empty()) << "the format requires a Name";
  EXPECT_EQ(ListOf(Value(entry, "X-KDE-ServiceTypes")),
            std::vector<std::string>{"KonqPopupMenu/Plugin"});
  EXPECT_EQ(ListOf(Value(entry, "MimeType")),
            (std::vector<std::string>{"all/allfiles", "inode/directory"}));
  const std::vector<std::string> actions = ListOf(Value(entry, "Actions"));
  ASSERT_EQ(actions.size(), 1u) << text;
  ASSERT_TRUE(menu.groups.contains("Desktop Action " + actions[0])) << text;
  const DesktopGroup& action = menu.groups.at("Desktop Action " + actions[0]);
  const std::string english = Value(action, "Name");
  const std::string japanese = Value(action, "Name[ja]");
  EXPECT_NE(english.find("Kestrune"), std::string::npos) << english;
  EXPECT_TRUE(std::all_of(english.begin(), english.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  })) << english;
  EXPECT_NE(japanese.find("開く"), std::string::npos) << japanese;
  EXPECT_EQ(Value(action, "Icon"), "kestrune");

  if (!OnPath("gio")) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
  const std::string launcher = folder_ / "launcher/kestrune-open-action.desktop";
  fs::create_directories(folder_ / "launcher");
  WriteText(launcher, "[Desktop Entry]\nType=Application\nName=Kestrune\nExec=" +
                          Value(action, "Exec") + "\n");
  const std::vector<std::string> selection = MakeSelection();
  std::string expected = "4\n--open\n";
  for (const std::string& path : selection) expected += path + "\n";
  EXPECT_EQ(LaunchedArguments(launcher, selection), expected);

  if (!OnPath("desktop-file-validate")) {
    GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
  }
  const std::string path = folder_ / kServiceMenuName;
  WriteText(path, text);
  const std::string kde_only =
      "error: (will be fatal in the future): value \"all/allfiles;inode/directory;\" for key "
      "\"MimeType\" in group \"Desktop Entry\" contains value \"all/allfiles\" which is an "
      "invalid MIME type: \"all\" is an unregistered media type\n"
      "error: key \"MimeType\" is present in group \"Desktop Entry\", but the type is "
      "\"Service\" while this key is only valid for type \"Application\"\n"
      "error: key \"Actions\" is present in group \"Desktop Entry\", but the type is "
      "\"Service\" while this key is only valid for type \"Application\"\n";
  std::string validated;
  std::istringstream lines(kde_only);
  for (std::string line; std::getline(lines, line);) validated += path + ": " + line + "\n";
  EXPECT_EQ(Output({"desktop-file-validate", path}), validated);
  // The same check notices a broken Exec: two field codes for the paths, a quote left open.
  std::string broken = text;
  broken.replace(broken.find("%F"), 2, "%F %f \"");
  WriteText(path, broken);
  EXPECT_NE(Output({"desktop-file-validate", path}), validated);
}

TEST(MimeAppsListTest, OnlyOurLineChanges) {
  const std::string ours = kOurLine;
  const std::pair<std::string, std::string> cases[] = {
      {"", "[Default Applications]\n" + ours + "\n"},
      // Other groups kept; ours made after them.
      {"[Added Associations]\ntext/plain=gedit.desktop;",
       "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + ours + "\n"},
      {"# mine\n[Added Associations]\nx/y=a.desktop\n\n",
       "# mine\n[Added Associations]\nx/y=a.desktop\n\n[Default Applications]\n" + ours + "\n"},
      // Group present without our line: ours goes under its header.
      {"[Default Applications]\ntext/plain=gedit.desktop\n[Removed Associations]\n",
       "[Default Applications]\n" + ours + "\ntext/plain=gedit.desktop\n[Removed Associations]\n"},
      {"[Default Applications]", "[Default Applications]\n" + ours + "\n"},
      // Our earlier line replaced where it stands, its line end kept; a duplicate of ours goes.
      {"[Default "
       "Applications]\r\na/b=c.desktop\r\napplication/x-kestrune-psw=old.desktop\r\nd/e=f\r\n",
       "[Default Applications]\r\na/b=c.desktop\r\n" + ours + "\r\nd/e=f\r\n"},
      {"[Default Applications]\napplication/x-kestrune-psw = old.desktop\nz/z=z\n"
       "application/x-kestrune-psw=older.desktop",
       "[Default Applications]\n" + ours + "\nz/z=z\n"},
      // Lookalike keys and our type in other groups are not ours to change.
      {"[Added Associations]\napplication/x-kestrune-psw=other.desktop;\n"
       "[Default Applications]\napplication/x-kestrune-psw2=x.desktop\n",
       "[Added Associations]\napplication/x-kestrune-psw=other.desktop;\n"
       "[Default Applications]\n" +
           ours + "\napplication/x-kestrune-psw2=x.desktop\n"},
  };
  for (const auto& [before, after] : cases) {
    EXPECT_EQ(WithOurDefaultApplication(before), after) << before;
    EXPECT_EQ(WithOurDefaultApplication(after), after) << "a second call changes nothing";
  }
}

TEST_F(FileTypeRegistrationTest, SecondCallReplacesOurLineAndKeepsTheUsersFile) {
  fs::create_directories(config_);
  const std::string users_own =
      "# my associations\n[Default Applications]\ntext/html=firefox.desktop\n"
      "application/x-kestrune-psw=someone-else.desktop\n\n[Added Associations]\n"
      "image/png=gimp.desktop;eog.desktop;\n";
  WriteText(MimeAppsList(), users_own);
  ::chmod(MimeAppsList().c_str(), 0600);
  const std::string expected =
      "# my associations\n[Default Applications]\ntext/html=firefox.desktop\n" +
      std::string(kOurLine) + "\n\n[Added Associations]\nimage/png=gimp.desktop;eog.desktop;\n";

  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    RegisterFileType(env_, "/usr/bin/kestrune", "<svg/>", &diagnostics_);
    EXPECT_EQ(ReadText(MimeAppsList()), expected);
    EXPECT_EQ(ModeOf(MimeAppsList()), 0600u);
  }
  for (const auto& entry : fs::directory_iterator(config_)) {
    EXPECT_EQ(entry.path().filename(), "mimeapps.list") << "no temporary file left";
  }
}

TEST_F(FileTypeRegistrationTest, AListThatCannotBeReadWholeIsLeftAlone) {
  fs::create_directories(config_);
  const std::string real = folder_ / "dotfiles-mimeapps.list";
  WriteText(real, "[Default Applications]\ntext/plain=a.desktop\n");
  fs::create_symlink(real, MimeAppsList());
  RegisterFileType(env_, "/usr/bin/kestrune", "", &diagnostics_);
  EXPECT_TRUE(fs::is_symlink(MimeAppsList()));
  EXPECT_EQ(ReadText(real), "[Default Applications]\ntext/plain=a.desktop\n");
  EXPECT_NE(diagnostics_.str().find("left " + MimeAppsList() + " alone"), std::string::npos);

  fs::remove(MimeAppsList());
  WriteText(MimeAppsList(), "[Default Applications]\ntext/plain=a.desktop\n");
  env_.faults().read_error = FaultSwitch::Nth(1);
  RegisterFileType(env_, "/usr/bin/kestrune", "", &diagnostics_);
  EXPECT_EQ(ReadText(MimeAppsList()), "[Default Applications]\ntext/plain=a.desktop\n");
  // The other entries were still written.
  EXPECT_TRUE(fs::is_regular_file(data_ + "/applications/kestrune.desktop"));
}

TEST_F(FileTypeRegistrationTest, AFailedWriteKeepsTheEarlierFileAndTheLaterStepsRun) {
  fs::create_directories(config_);
  const std::string users_own = "[Default Applications]\ntext/plain=a.desktop\n";
  WriteText(MimeAppsList(), users_own);
  // Writes go: package, desktop entry, mimeapps.list (no icon): the third rename fails.
  env_.faults().rename = FaultSwitch::Nth(3);
  RegisterFileType(env_, "/usr/bin/kestrune", "", &diagnostics_);
  EXPECT_EQ(ReadText(MimeAppsList()), users_own);
  EXPECT_NE(diagnostics_.str().find("cannot write " + MimeAppsList()), std::string::npos)
      << diagnostics_.str();
  EXPECT_EQ(env_.calls(FaultOperation::kRunProgram), 2);
}

// An entry the output writer could not create: the layer above's lines for the writer's cause
// come first, then the registration's own line; the later steps still run.
TEST_F(FileTypeRegistrationTest, TheWritersFailureIsSaidInTheLayerAbovesWordsFirst) {
  env_.faults().run_program = FaultSwitch::FromNth(1);
  env_.faults().create_output = FaultSwitch::Nth(2);  // the desktop entry
  std::vector<Cause> said;
  RegisterFileType(env_, "/usr/bin/kestrune", "", &diagnostics_, [&](const Cause& cause) {
    said.push_back(cause);
    return "writer: " + cause.subject + "\n";
  });
  const std::string entry = data_ + "/applications/kestrune.desktop";
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].code, FileCause::kCannotCreateOutput) << said[0];
  EXPECT_EQ(said[0].subject, entry);
  EXPECT_FALSE(said[0].status.ok());
  EXPECT_EQ(diagnostics_.str().find("writer: " + entry + "\nfile-type registration: cannot write " +
                                    entry + ": "),
            0u)
      << diagnostics_.str();
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(fs::is_regular_file(data_ + "/mime/packages/kestrune.xml"));
  EXPECT_EQ(ReadText(MimeAppsList()), std::string("[Default Applications]\n") + kOurLine + "\n");
}

// The desktop's own tools read what we wrote: xdg-utils for the default application, GLib
// (what xdg-mime asks under GNOME, and what file managers use) for the type of a .psw file.
TEST_F(FileTypeRegistrationTest, DesktopToolsSeeTheRegistration) {
  if (!OnPath("xdg-mime")) GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
  RegisterFileType(env_, "/usr/bin/kestrune", "", &diagnostics_);

  std::vector<std::string> query = ToolEnvironment();
  query.insert(query.end(), {"xdg-mime", "query", "default", kPswMimeType});
  EXPECT_EQ(Output(query), "kestrune.desktop\n");

  if (!OnPath("update-mime-database") || !OnPath("gio")) {
    GTEST_SKIP() << "update-mime-database (shared-mime-info) or gio (libglib2.0-bin) missing";
  }
  const std::string file = folder_ / "report.psw";
  testing::WriteFile(file, testing::RandomBytes(336, 1));
  std::vector<std::string> filetype = ToolEnvironment();
  filetype.insert(filetype.end(),
                  {"XDG_CURRENT_DESKTOP=GNOME", "xdg-mime", "query", "filetype", file});
  EXPECT_EQ(Output(filetype), std::string(kPswMimeType) + "\n");
}

// GLib launches our desktop entry for a program whose path needs every kind of quoting, as a
// file manager does: a .psw file's double click gives --open and its path, a selection of
// several files and folders gives --open and each path as an argument of its own. GLib offers
// the entry for every type it lists.
TEST_F(FileTypeRegistrationTest, TheDesktopLaunchesTheProgramWithOpenAndEachPath) {
  if (!OnPath("gio")) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
  RegisterFileType(env_, MakeRecordingProgram(), "", &diagnostics_);

  const std::vector<std::string> report_notes_photos = MakeSelection();
  const std::vector<std::string> selections[] = {{report_notes_photos[0]}, report_notes_photos};
  for (const std::vector<std::string>& selection : selections) {
    std::string expected = std::to_string(selection.size() + 1) + "\n--open\n";
    for (const std::string& path : selection) expected += path + "\n";
    EXPECT_EQ(LaunchedArguments(data_ + "/applications/kestrune.desktop", selection), expected);
  }

  // The user's entry hides a system one of its name, so it offers as much: folders and any
  // file as well as .psw files.
  for (const char* type : {"inode/directory", "application/octet-stream", kPswMimeType}) {
    std::vector<std::string> offered = ToolEnvironment();
    offered.insert(offered.end(), {"LANG=C.UTF-8", "gio", "mime", type});
    EXPECT_NE(Output(offered).find("\tkestrune.desktop\n"), std::string::npos) << type;
  }
}

}  // namespace
}  // namespace kestrune
