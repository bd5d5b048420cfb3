// The Windows platform layer against the real file system (under Wine in this project's runs):
// long paths, the read-only retry, reparse points, files other programs hold open, times,
// CP932 and the path rules.
#include <windows.h>
// After windows.h, which they need:
#include <shellapi.h>
#include <winioctl.h>
// windows.h names the system's own file encryption calls EncryptFile and DecryptFile.
#undef EncryptFile
#undef DecryptFile

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/file_conversion.h"
#include "platform/env.h"
#include "platform/path_syntax.h"
#include "platform/windows/command_line.h"
#include "platform/windows/long_path.h"
#include "platform/windows/owned_handle.h"
#include "tests/support/cli_process.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const std::u8string& text) { return std::string(text.begin(), text.end()); }

std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  EXPECT_TRUE(LongPathForm(utf8, &wide).ok()) << utf8;
  return wide;
}

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class WindowsEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        Utf8((fs::temp_directory_path() / ("kestrune-test-" + std::to_string(env_.UniqueNumber())))
                 .u8string());
    ASSERT_TRUE(env_.CreateFolder(folder_, 0700).ok()) << folder_;
  }
  void TearDown() override {
    // Through the long form, and without read-only attributes in the way.
    const fs::path root(Wide(folder_));
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, error)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(root, error);
  }

  std::string Path(const std::string& name) const { return JoinPath(folder_, name); }

  void WriteFile(const std::string& path, const std::string& bytes, std::uint32_t mode = 0600) {
    std::unique_ptr<OutputFile> file;
    ASSERT_TRUE(env_.CreateOutput(path, mode, &file).ok()) << path;
    ASSERT_TRUE(
        file->Append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).ok());
    ASSERT_TRUE(file->SetPermissions(mode).ok());
    ASSERT_TRUE(file->Sync().ok());
    ASSERT_TRUE(file->Close().ok());
  }

  std::string ReadFile(const std::string& path) {
    std::unique_ptr<SourceFile> file;
    Status status = env_.OpenSource(path, &file);
    EXPECT_TRUE(status.ok()) << path << ": " << status.message();
    if (!status.ok()) return {};
    std::string bytes;
    std::uint8_t buffer[4096];
    std::size_t got = 0;
    while (file->Read(buffer, sizeof buffer, &got).ok() && got > 0) {
      bytes.append(reinterpret_cast<const char*>(buffer), got);
    }
    return bytes;
  }

  std::vector<std::string> Listed(const std::string& folder, FileInfo::Kind kind) {
    std::vector<FolderEntry> entries;
    EXPECT_TRUE(env_.ListFolder(folder, &entries).ok()) << folder;
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries) {
      if (entry.kind == kind) names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  Env& env_ = *DefaultEnv();
  std::string folder_;
};

TEST_F(WindowsEnvTest, PathsLongerThanMaxPathWork) {
  std::string folder = folder_;
  for (int level = 0; level < 5; ++level) {
    folder = JoinPath(folder, std::string(60, static_cast<char>('a' + level)));
    ASSERT_TRUE(env_.CreateFolder(folder, 0700).ok()) << folder.size();
  }
  const std::string file = JoinPath(folder, "file.txt");
  ASSERT_GT(file.size(), 300u);
  WriteFile(file, "long");

  FileInfo info;
  ASSERT_TRUE(env_.StatPath(file, &info).ok());
  EXPECT_EQ(info.kind, FileInfo::Kind::kRegular);
  EXPECT_EQ(info.size, 4);
  EXPECT_EQ(Listed(folder, FileInfo::Kind::kRegular), std::vector<std::string>{"file.txt"});
  const std::string renamed = JoinPath(folder, "renamed.txt");
  ASSERT_TRUE(env_.RenameFile(file, renamed).ok());
  EXPECT_EQ(ReadFile(renamed), "long");
  ASSERT_TRUE(env_.RemoveFile(renamed).ok());
  EXPECT_FALSE(env_.PathExists(renamed));
  EXPECT_FALSE(env_.PathExists(file));
}

TEST_F(WindowsEnvTest, ReadOnlyFilesAreRemovedAndReplaced) {
  const std::string file = Path("read-only.txt");
  WriteFile(file, "x", 0444);
  FileInfo info;
  ASSERT_TRUE(env_.StatPath(file, &info).ok());
  EXPECT_EQ(info.permissions, 0444u);
  EXPECT_TRUE(::GetFileAttributesW(Wide(file).c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(env_.RemoveFile(file).ok());
  EXPECT_FALSE(env_.PathExists(file));

  // A rename replaces a read-only file of the target name, as it does on POSIX.
  WriteFile(file, "old", 0444);
  WriteFile(Path("new.txt"), "new");
  ASSERT_TRUE(env_.RenameFile(Path("new.txt"), file).ok());
  EXPECT_EQ(ReadFile(file), "new");

  // AddOwnerReadWrite clears the attribute.
  WriteFile(Path("again.txt"), "x", 0444);
  ASSERT_TRUE(env_.AddOwnerReadWrite(Path("again.txt")).ok());
  ASSERT_TRUE(env_.StatPath(Path("again.txt"), &info).ok());
  EXPECT_EQ(info.permissions, 0666u);
}

bool IsReparsePoint(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Turns the empty folder `junction` into a junction (a mount point reparse point) to the folder
// `target`, as mklink /J does; no privilege is needed.
bool MakeJunction(const std::string& junction, const std::string& target) {
  OwnedHandle folder(::CreateFileW(Wide(junction).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr));
  if (!folder.valid()) return false;
  const std::wstring substitute = L"\\??\\" + Wide(target).substr(4);  // \??\C:\...
  const std::wstring print_name = Wide(target).substr(4);
  const std::size_t substitute_bytes = substitute.size() * sizeof(wchar_t);
  const std::size_t print_bytes = print_name.size() * sizeof(wchar_t);
  // REPARSE_DATA_BUFFER's mount point form: tag, data length, reserved, then four USHORT
  // offsets and lengths, then both names, each followed by a null.
  std::vector<std::uint8_t> data(16 + substitute_bytes + 2 + print_bytes + 2);
  auto put16 = [&](std::size_t at, std::size_t value) {
    data[at] = static_cast<std::uint8_t>(value);
    data[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(data.data(), &tag, sizeof tag);
  put16(4, data.size() - 8);
  put16(8, 0);
  put16(10, substitute_bytes);
  put16(12, substitute_bytes + 2);
  put16(14, print_bytes);
  std::memcpy(data.data() + 16, substitute.data(), substitute_bytes);
  std::memcpy(data.data() + 16 + substitute_bytes + 2, print_name.data(), print_bytes);
  DWORD returned = 0;
  return ::DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, data.data(),
                           static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr) &&
         IsReparsePoint(junction);
}

TEST_F(WindowsEnvTest, ReparsePointsAreListedAsLinksAndNeverFollowed) {
  ASSERT_TRUE(env_.CreateFolder(Path("target"), 0700).ok());
  WriteFile(Path("target\\inside.txt"), "in");
  WriteFile(Path("file.txt"), "file");
  ASSERT_TRUE(env_.CreateFolder(Path("junction"), 0700).ok());
  if (!MakeJunction(Path("junction"), Path("target"))) {
    // Wine 8 refuses FSCTL_SET_REPARSE_POINT (ERROR_NOT_SUPPORTED), and its
    // CreateSymbolicLinkW reports success while making nothing.
    GTEST_SKIP() << "this system makes no reparse points (error " << ::GetLastError() << ")";
  }
  EXPECT_EQ(Listed(folder_, FileInfo::Kind::kLink), std::vector<std::string>{"junction"});
  EXPECT_EQ(Listed(folder_, FileInfo::Kind::kFolder), std::vector<std::string>{"target"});
  FileInfo info;
  ASSERT_TRUE(env_.StatPath(Path("junction"), &info).ok());
  EXPECT_EQ(info.kind, FileInfo::Kind::kLink);
  ASSERT_TRUE(env_.StatTarget(Path("junction"), &info).ok());
  EXPECT_EQ(info.kind, FileInfo::Kind::kFolder);

  // A symbolic link to a file needs Developer Mode or the right to make one.
  if (::CreateSymbolicLinkW(Wide(Path("file-link")).c_str(), Wide(Path("file.txt")).c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      IsReparsePoint(Path("file-link"))) {
    ASSERT_TRUE(env_.StatPath(Path("file-link"), &info).ok());
    EXPECT_EQ(info.kind, FileInfo::Kind::kLink);
    std::unique_ptr<SourceFile> source;
    EXPECT_FALSE(env_.OpenSource(Path("file-link"), &source).ok());
    EXPECT_EQ(env_.TryLockExistingFile(Path("file-link")), nullptr);
    bool removed = true;
    EXPECT_TRUE(env_.RemoveUnlockedFile(
                        Path("file-link"), [](const FileInfo&) { return true; }, &removed)
                    .ok());
    EXPECT_FALSE(removed);
    EXPECT_TRUE(env_.PathExists(Path("file.txt")));
  }
}

// A held folder cannot be renamed away or replaced while it is open, so the names the run
// joins to its path keep meaning what they meant; its identity is the volume's serial number
// and the file index, and a reparse point below the root is never opened as a folder.
TEST_F(WindowsEnvTest, AHeldFolderStaysWhereItIs) {
  ASSERT_TRUE(env_.CreateFolder(Path("sub"), 0700).ok());
  WriteFile(Path("sub\\a"), "a");
  WriteFile(Path("file"), "f");
  std::unique_ptr<Folder> root;
  ASSERT_TRUE(env_.OpenFolder(folder_, &root).ok());
  std::unique_ptr<Folder> sub;
  ASSERT_TRUE(root->OpenSubfolder("sub", &sub).ok());
  FileInfo info;
  ASSERT_TRUE(env_.StatPath(Path("sub"), &info).ok());
  EXPECT_EQ(sub->identity(), IdentityOf(info));
  EXPECT_TRUE(root->OpenSubfolder("file", &sub).IsNotFolder());
  ASSERT_TRUE(root->OpenSubfolder("sub", &sub).ok());

  ASSERT_TRUE(sub->Rename("a", "b").ok()) << "the names inside stay free";
  EXPECT_EQ(ReadFile(Path("sub\\b")), "a");

  ASSERT_TRUE(env_.CreateFolder(Path("target"), 0700).ok());
  ASSERT_TRUE(env_.CreateFolder(Path("junction"), 0700).ok());
  if (MakeJunction(Path("junction"), Path("target"))) {
    std::unique_ptr<Folder> junction;
    EXPECT_TRUE(root->OpenSubfolder("junction", &junction).IsNotFolder());
  }

  const bool moved = env_.RenameFile(Path("sub"), Path("moved")).ok();
  const bool under_wine =
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  if (moved && under_wine) {
    // Wine 8 renames a folder whatever its open handles share; there the run's identity check
    // (the folder reached against the one scanned) is what catches a swap.
    GTEST_SKIP() << "this system renames a folder held without delete sharing";
  }
  EXPECT_FALSE(moved) << "held without delete sharing";
  sub.reset();
  EXPECT_TRUE(env_.RenameFile(Path("sub"), Path("moved")).ok()) << "free once released";
}

// Another program's handle on the file, opened without delete sharing.
OwnedHandle HoldWithoutDeleteSharing(const std::string& path) {
  return OwnedHandle(::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
}

TEST_F(WindowsEnvTest, AFileHeldOpenElsewhereIsNotDeletedAndItsConversionIsUndone) {
  const std::string file = Path("held.txt");
  WriteFile(file, "plain text");
  OwnedHandle other = HoldWithoutDeleteSharing(file);
  ASSERT_TRUE(other.valid());

  Status status = env_.RemoveFile(file);
  EXPECT_EQ(status.code(), Status::Code::kAccessDenied);
  EXPECT_FALSE(status.message().empty());
  EXPECT_TRUE(env_.PathExists(file));

  BatchCounters counters;
  ConversionContext context{env_, "Abcdefgh", counters};
  const FileReport report =
      EncryptFile(file, EncryptInputs{SecretText("pw"), {}, kNoDeadline}, context);
  EXPECT_EQ(report.outcome, FileOutcome::kDeleteError) << report.cause;
  EXPECT_EQ(counters.deleteErrorCount, 1);
  // The source stays whole and the output goes again: nothing is left in two copies.
  other = OwnedHandle();
  EXPECT_EQ(ReadFile(file), "plain text");
  EXPECT_FALSE(env_.PathExists(file + ".psw"));
}

TEST_F(WindowsEnvTest, AnOpenOutputIsLockedAgainstOthers) {
  const std::string file = Path("output.tmp");
  std::unique_ptr<OutputFile> output;
  ASSERT_TRUE(env_.CreateOutput(file, 0600, &output).ok());
  EXPECT_EQ(env_.TryLockExistingFile(file), nullptr);
  bool removed = true;
  EXPECT_TRUE(env_.RemoveUnlockedFile(
                      file, [](const FileInfo&) { return true; }, &removed)
                  .ok());
  EXPECT_FALSE(removed);
  EXPECT_TRUE(env_.PathExists(file));
  std::unique_ptr<OutputFile> second;
  EXPECT_TRUE(env_.CreateOutput(file, 0600, &second).IsExists());

  // The holder's own rename of the name still works, and the lock goes with the handle.
  ASSERT_TRUE(env_.RenameFile(file, Path("output.txt")).ok());
  ASSERT_TRUE(output->Close().ok());
  EXPECT_NE(env_.TryLockExistingFile(Path("output.txt")), nullptr);
  ASSERT_TRUE(env_.RemoveUnlockedFile(
                      Path("output.txt"), [](const FileInfo&) { return true; }, &removed)
                  .ok());
  EXPECT_TRUE(removed);
  EXPECT_FALSE(env_.PathExists(Path("output.txt")));
}

// A writer keeps the earlier file of an output's name under a second name and locks it, then
// renames its output onto the name: the lock must keep cleanups away from the kept copy and
// still let the rename replace the other name of that very file.
TEST_F(WindowsEnvTest, ALockedSecondNameLeavesTheFirstReplaceable) {
  const std::string final_name = Path("file.psw");
  const std::string kept = Path("kept.old");
  WriteFile(final_name, "earlier");
  ASSERT_TRUE(env_.LinkFile(final_name, kept).ok());
  std::unique_ptr<FileLock> lock = env_.TryLockExistingFile(kept);
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(env_.TryLockExistingFile(kept), nullptr) << "one holder at a time";
  EXPECT_EQ(env_.TryLockExistingFile(final_name), nullptr)
      << "the lock is the file's, not the name's";
  bool removed = true;
  EXPECT_TRUE(env_.RemoveUnlockedFile(
                      kept, [](const FileInfo&) { return true; }, &removed)
                  .ok());
  EXPECT_FALSE(removed);

  WriteFile(Path("new.tmp"), "new");
  const Status renamed = env_.RenameFile(Path("new.tmp"), final_name);
  ASSERT_TRUE(renamed.ok()) << renamed.message();
  EXPECT_EQ(ReadFile(final_name), "new");
  EXPECT_EQ(ReadFile(kept), "earlier");
  EXPECT_TRUE(env_.RemoveUnlockedFile(
                      kept, [](const FileInfo&) { return true; }, &removed)
                  .ok());
  EXPECT_FALSE(removed) << "still held";

  lock.reset();
  ASSERT_TRUE(env_.RemoveUnlockedFile(
                      kept, [](const FileInfo&) { return true; }, &removed)
                  .ok());
  EXPECT_TRUE(removed);
  EXPECT_FALSE(env_.PathExists(kept));
  EXPECT_EQ(ReadFile(final_name), "new");
}

// The running program as GetModuleFileNameW names it, and spelled as a Windows user may type
// it (other separators, other case): always passed over, never encrypted.
TEST_F(WindowsEnvTest, TheRunningProgramIsNeverEncrypted) {
  const std::string program = env_.ProgramPath();
  ASSERT_FALSE(program.empty());
  std::string slashed = program;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::string upper = program;
  for (char& byte : upper) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  BatchCounters counters;
  ConversionContext context{env_, "Abcdefgh", counters};
  context.program_path = program;
  for (const std::string& spelling : {program, slashed, upper}) {
    const FileReport report =
        EncryptFile(spelling, EncryptInputs{SecretText("pw"), {}, kNoDeadline}, context);
    EXPECT_EQ(report.outcome, FileOutcome::kPassedOver) << spelling << ": " << report.cause;
  }
  EXPECT_TRUE(env_.PathExists(program));
  EXPECT_FALSE(env_.PathExists(program + ".psw"));
}

// What POSIX tests with links and FIFOs: a source that is not a regular file (here a folder)
// is a read error, and nothing is made or removed.
TEST_F(WindowsEnvTest, SourcesThatAreNotRegularFilesAreLeftAlone) {
  ASSERT_TRUE(env_.CreateFolder(Path("folder"), 0700).ok());
  ASSERT_TRUE(env_.CreateFolder(Path("folder.psw"), 0700).ok());
  BatchCounters counters;
  ConversionContext context{env_, "Abcdefgh", counters};
  EXPECT_EQ(EncryptFile(Path("folder"), EncryptInputs{SecretText("pw"), {}, kNoDeadline}, context)
                .outcome,
            FileOutcome::kReadError);
  EXPECT_EQ(
      DecryptFile(Path("folder.psw"), DecryptInputs{SecretText("pw"), "20261216"}, context).outcome,
      FileOutcome::kReadError);
  EXPECT_EQ(counters.readErrorCount, 2);
  EXPECT_EQ(Listed(folder_, FileInfo::Kind::kFolder),
            (std::vector<std::string>{"folder", "folder.psw"}));
  EXPECT_TRUE(Listed(folder_, FileInfo::Kind::kRegular).empty());
}

TEST_F(WindowsEnvTest, TimesKeep100Nanoseconds) {
  const FileTime times[] = {{1700000000, 123456700}, {0, 100}, {-86400, 999999900}};
  for (const FileTime& time : times) {
    const std::string file = Path("time-" + std::to_string(time.seconds));
    std::unique_ptr<OutputFile> output;
    ASSERT_TRUE(env_.CreateOutput(file, 0600, &output).ok());
    ASSERT_TRUE(output->SetTimes(time).ok());
    ASSERT_TRUE(output->Close().ok());
    FileInfo info;
    ASSERT_TRUE(env_.StatPath(file, &info).ok());
    EXPECT_EQ(info.modified, time) << time.seconds;
  }
}

TEST_F(WindowsEnvTest, JapaneseKoreanAndEmojiNamesKeepEveryCharacter) {
  const std::wstring names[] = {L"\u65E5\u672C\u8A9E\u306E\u6587\u66F8.txt",  // 日本語の文書
                                L"\uD55C\uAD6D\uC5B4.txt",                    // 한국어
                                L"\U0001F600 smile.txt"};
  std::vector<std::string> expected;
  for (const std::wstring& name : names) {
    const std::string utf8 = Utf8(fs::path(name).u8string());
    expected.push_back(utf8);
    WriteFile(Path(utf8), utf8);
    EXPECT_EQ(ReadFile(Path(utf8)), utf8);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listed(folder_, FileInfo::Kind::kRegular), expected);
  // The system sees the same wide names.
  std::vector<std::wstring> seen;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(Wide(folder_)))) {
    seen.push_back(entry.path().filename().wstring());
  }
  std::sort(seen.begin(), seen.end());
  std::vector<std::wstring> wanted(std::begin(names), std::end(names));
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(seen, wanted);
}

TEST_F(WindowsEnvTest, APathThatIsNotUtf8FailsCleanly) {
  FileInfo info;
  EXPECT_FALSE(env_.StatPath(Path("\xFF\xFE"), &info).ok());
  std::unique_ptr<OutputFile> output;
  EXPECT_FALSE(env_.CreateOutput(Path("\xC3"), 0600, &output).ok());
}

// CP932 bytes from the code page's published mapping table (CP932.TXT).
// The real kestrune-cli.exe started without a shell: a password file and a folder whose names
// have blanks (the folder's with a trailing backslash) and Japanese reach it as they are.
TEST_F(WindowsEnvTest, RunProgramPassesArgumentsVerbatimAndTellsHowItEnded) {
  const std::string program = testing::CliProgramPath();
  ASSERT_TRUE(env_.CreateFolder(Path("a folder"), 0700).ok());
  WriteFile(Path(Utf8(u8"a folder\\日本語 の.txt")), "plain");
  WriteFile(Path("pass word.txt"), "pw\n");
  Status status = env_.RunProgram(
      {program, "encrypt", "--password-file", Path("pass word.txt"), Path("a folder") + "\\"});
  EXPECT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(Listed(Path("a folder"), FileInfo::Kind::kRegular),
            std::vector<std::string>{Utf8(u8"日本語 の.txt.psw")});

  status = env_.RunProgram(
      {program, "encrypt", "--password-file", Path("pass word.txt"), Path("not there")});
  EXPECT_EQ(status.code(), Status::Code::kOther);
  EXPECT_NE(status.message().find("exited with status 2"), std::string::npos) << status.message();
  EXPECT_EQ(env_.RunProgram({"kestrune-no-such-program"}).code(), Status::Code::kNotFound);
  EXPECT_EQ(env_.RunProgram({}).code(), Status::Code::kNotFound);
}

// What the child's own parser (CommandLineToArgvW, as the C runtime parses) makes of the line:
// every argument back as it was, for awkward ones and for random mixes of blanks, tabs,
// quotes, backslashes and Japanese.
TEST(WindowsCommandLineTest, TheSystemsParserGivesEveryArgumentBack) {
  std::vector<std::vector<std::wstring>> lists = {
      {L"program.exe", L"plain", L"", L"two words", L"say \"hi\"", L"trailing\\", L"a folder\\",
       L"a\\\\\"b", L"\\\\server\\share\\", L"tab\there", L"\"", L"\\", L"\u65E5\u672C \u8A9E"},
  };
  std::mt19937 random(20261216);
  const std::wstring alphabet = L"a \t\"\\\u3042";
  for (int list = 0; list < 200; ++list) {
    std::vector<std::wstring> arguments{L"C:\\Program Files\\kestrune-cli.exe"};
    for (int count = random() % 5; count > 0; --count) {
      std::wstring argument;
      for (int length = random() % 8; length > 0; --length) {
        argument.push_back(alphabet[random() % alphabet.size()]);
      }
      arguments.push_back(argument);
    }
    lists.push_back(arguments);
  }
  for (const std::vector<std::wstring>& arguments : lists) {
    const std::wstring line = QuotedCommandLine(arguments);
    int count = 0;
    wchar_t** parsed = ::CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    const std::vector<std::wstring> back(parsed, parsed + count);
    ::LocalFree(parsed);
    EXPECT_EQ(back, arguments) << Utf8(std::filesystem::path(line).u8string());
  }
}

TEST(WindowsTextTest, ConvertsToCp932AsIconvDoes) {
  struct Case {
    const char* utf8;
    const char* cp932;  // nullptr: refused
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\x93\xFA\x96\x7B\x8C\xEA"},  // 日本語
      {"\xE3\x83\x91\xE3\x82\xB9", "\x83\x70\x83\x58"},                      // パス
      {"\xE2\x91\xA0", "\x87\x40"},                                          // ①
      // The six characters whose Japanese forms differ between systems: both forms.
      {"\xE3\x80\x9C", "\x81\x60"},  // U+301C wave dash
      {"\xEF\xBD\x9E", "\x81\x60"},  // U+FF5E fullwidth tilde
      {"\xE2\x80\x96", "\x81\x61"},  // U+2016 double vertical line
      {"\xE2\x88\xA5", "\x81\x61"},  // U+2225 parallel to
      {"\xE2\x88\x92", "\x81\x7C"},  // U+2212 minus sign
      {"\xEF\xBC\x8D", "\x81\x7C"},  // U+FF0D fullwidth hyphen-minus
      {"\xC2\xA2", "\x81\x91"},      // U+00A2 cent sign
      {"\xC2\xA3", "\x81\x92"},      // U+00A3 pound sign
      {"\xC2\xAC", "\x81\xCA"},      // U+00AC not sign
      // No CP932 form: never a look-alike or a default character.
      {"\xC3\xA9", nullptr},          // é (a best fit would give 'e')
      {"\xED\x95\x9C", nullptr},      // 한
      {"\xF0\x9F\x98\x80", nullptr},  // an emoji
      {"\xFF", nullptr},              // not UTF-8
      {"?\xC3\xA9", nullptr},         // a real '?' does not hide the refusal
  };
  for (const Case& c : cases) {
    std::string converted;
    const Status status = DefaultEnv()->ConvertText("UTF-8", "CP932", c.utf8, &converted);
    if (c.cp932 == nullptr) {
      EXPECT_FALSE(status.ok()) << c.utf8;
    } else {
      ASSERT_TRUE(status.ok()) << c.utf8 << ": " << status.message();
      EXPECT_EQ(converted, c.cp932) << c.utf8;
      std::string back;
      ASSERT_TRUE(DefaultEnv()->ConvertText("CP932", "UTF-8", converted, &back).ok());
      std::string again;
      ASSERT_TRUE(DefaultEnv()->ConvertText("UTF-8", "CP932", back, &again).ok());
      EXPECT_EQ(again, converted) << c.utf8;
    }
  }
  std::string back;
  ASSERT_TRUE(DefaultEnv()->ConvertText("CP932", "UTF-8", "\x93\xFA\x96\x7B\x8C\xEA", &back).ok());
  EXPECT_EQ(back, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  EXPECT_FALSE(DefaultEnv()->ConvertText("CP932", "UTF-8", "\x81", &back).ok());  // a cut pair
  EXPECT_EQ(DefaultEnv()->LocaleEncoding(), "UTF-8");
}

TEST(WindowsPathTest, SamePathTextIgnoresAsciiCaseAndSeparatorSpelling) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"C:\\Docs\\a.txt", "c:\\docs\\A.TXT", true},
      {"C:/Docs/a.txt", "C:\\Docs\\a.txt", true},
      {"\\\\server\\share\\x", "//SERVER/share/X", true},
      {"C:\\Docs", "C:\\Docs\\", false},
      {"C:\\a.txt", "C:\\b.txt", false},
      {"\xC3\x89", "\xC3\xA9", false},  // É and é: only ASCII case is ignored
  };
  for (const Case& c : cases) EXPECT_EQ(SamePathText(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(WindowsPathTest, RootLengths) {
  struct Case {
    const char* path;
    std::size_t root;
  };
  const Case cases[] = {
      {"C:\\", 3},
      {"c:/docs", 3},
      {"C:", 0},
      {"C:docs", 0},
      {"\\\\server\\share\\docs", 15},
      {"\\\\server\\share", 14},
      {"\\\\server", 0},
      {"\\\\?\\C:\\docs", 7},
      {"\\\\?\\UNC\\s\\sh\\docs", 13},
      {"docs\\a.txt", 0},
      {"\\docs", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PathRootLength(c.path), c.root) << c.path;
}

// The window's system-file notice: Boot, Windows and bootmgr after any drive's root.
TEST(WindowsPathTest, SystemNamesFollowADriveRoot) {
  struct Case {
    const char* path;
    bool system;
  };
  const Case cases[] = {
      {"C:\\Windows\\notepad.exe", true},
      {"c:\\WINDOWS", true},
      {"C:\\WindowsApps\\x", true},  // a longer name that begins with one counts too
      {"D:\\Boot\\bcd", true},
      {"C:/bootmgr", true},
      {"\\\\server\\share\\Windows\\x", true},
      {"C:\\Users\\Windows\\x", false},
      {"C:\\Program Files\\x", false},
      {"Windows\\x", false},
      {"/usr/bin/x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MayBeSystemPath(c.path), c.system) << c.path;
}

TEST(WindowsPathTest, LongPathFormIsAbsoluteWithBackslashes) {
  struct Case {
    const char* path;
    const wchar_t* long_form;
  };
  const Case cases[] = {
      {"C:/a/b.txt", L"\\\\?\\C:\\a\\b.txt"},
      {"C:\\a\\.\\c\\..\\b.txt", L"\\\\?\\C:\\a\\b.txt"},
      {"\\\\server\\share\\b.txt", L"\\\\?\\UNC\\server\\share\\b.txt"},
      {"//server/share/b.txt", L"\\\\?\\UNC\\server\\share\\b.txt"},
      {"\\\\?\\C:\\as is", L"\\\\?\\C:\\as is"},
  };
  for (const Case& c : cases) {
    std::wstring long_form;
    ASSERT_TRUE(LongPathForm(c.path, &long_form).ok()) << c.path;
    EXPECT_EQ(long_form, c.long_form) << c.path;
  }
  std::wstring long_form;
  EXPECT_TRUE(LongPathForm("relative.txt", &long_form).ok());
  EXPECT_TRUE(long_form.starts_with(L"\\\\?\\"));
  EXPECT_EQ(LongPathForm("\xFF", &long_form).code(), Status::Code::kOther);
  EXPECT_EQ(LongPathForm("", &long_form).code(), Status::Code::kNotFound);
}

}  // namespace
}  // namespace kestrune
