// What only the Windows platform layer does, against the real file system (under Wine in this
// project's runs): long paths, the read-only attribute, reparse points, files other programs
// hold open, names the system's path rules would trim, the command line, the path rules, and
// the flushes it leaves to each file. What every Env promises is in env_contract_test.cc.
#include <windows.h>
// After windows.h, which they need:
#include <shellapi.h>
#include <winioctl.h>
// windows.h names the system's own file encryption calls EncryptFile and DecryptFile.
#undef EncryptFile
#undef DecryptFile

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_conversion.h"
#include "platform/env.h"
#include "platform/path_syntax.h"
#include "platform/process_exposure.h"
#include "platform/windows/command_line.h"
#include "platform/windows/long_path.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/reparse_point.h"
#include "platform/windows/wide_text.h"
#include "tests/support/cli_process.h"
#include "tests/support/env_reading.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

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

  std::string ReadFile(const std::string& path) { return testing::ReadThroughEnv(env_, path); }

  std::vector<std::string> Listed(const std::string& folder, FileInfo::Kind kind) {
    return testing::ListedThroughEnv(env_, folder, kind);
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

// 0444 is the system's read-only attribute, and AddOwnerReadWrite clears it (the removal, the
// rename onto such a file and the modes read back are the contract's).
TEST_F(WindowsEnvTest, ReadOnlyIsTheSystemsAttribute) {
  const std::string file = Path("read-only.txt");
  WriteFile(file, "x", 0444);
  EXPECT_TRUE(::GetFileAttributesW(Wide(file).c_str()) & FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(env_.AddOwnerReadWrite(file).ok());
  EXPECT_FALSE(::GetFileAttributesW(Wide(file).c_str()) & FILE_ATTRIBUTE_READONLY);
}

// SyncFolder does nothing (a missing folder too), and a whole file system's flush is not to be
// had: callers flush each file.
TEST_F(WindowsEnvTest, FoldersAndFileSystemsAreNotSyncedAsWholes) {
  EXPECT_TRUE(env_.SyncFolder(Path("absent")).ok());
  std::unique_ptr<FileSystemHandle> file_system;
  EXPECT_EQ(env_.OpenFileSystem(folder_, &file_system).code(), Status::Code::kOther);
  EXPECT_EQ(file_system, nullptr);
  std::unique_ptr<Folder> opened;
  ASSERT_TRUE(env_.OpenFolder(folder_, &opened).ok());
  EXPECT_EQ(opened->OpenFileSystem(&file_system).code(), Status::Code::kOther);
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

// Which reparse points a walk names as another mount it does not enter (listed as folders, then
// refused by OpenSubfolder) and which it leaves as they are today (listed as links: no folder
// to enter, no target). The tags are winnt.h's.
TEST(ReparsePointTest, MountsAndNameSurrogatesAreFoldersTheWalkNamesTheRestAreLinks) {
  constexpr std::uint32_t kDirectory = FILE_ATTRIBUTE_DIRECTORY;
  constexpr std::uint32_t kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
  const struct {
    const char* what;
    std::uint32_t attributes;
    std::uint32_t tag;
    bool mount;
    FileInfo::Kind listed;
  } cases[] = {
      {"plain folder", kDirectory, 0, false, FileInfo::Kind::kFolder},
      {"plain file", FILE_ATTRIBUTE_ARCHIVE, 0, false, FileInfo::Kind::kRegular},
      {"junction or volume mount point", kDirectory | kReparse, 0xA0000003, true,
       FileInfo::Kind::kFolder},
      {"symbolic link to a folder", kDirectory | kReparse, 0xA000000C, true,
       FileInfo::Kind::kFolder},
      {"WSL symbolic link in a folder's place", kDirectory | kReparse, 0xA000001D, true,
       FileInfo::Kind::kFolder},
      {"symbolic link to a file", kReparse, 0xA000000C, true, FileInfo::Kind::kLink},
      {"cloud placeholder folder", kDirectory | kReparse, 0x9000001A, false, FileInfo::Kind::kLink},
      {"cloud placeholder file", kReparse, 0x9000301A, false, FileInfo::Kind::kLink},
      {"deduplicated file", kReparse, 0x80000013, false, FileInfo::Kind::kLink},
      {"app execution alias", kReparse, 0x8000001B, false, FileInfo::Kind::kLink},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsMountReparseTag(c.tag), c.mount) << c.what;
    EXPECT_EQ(ListedKind(c.attributes, c.tag), c.listed) << c.what;
  }
}

TEST_F(WindowsEnvTest, ReparsePointsAreNeverFollowedAndAJunctionIsAMountNotEntered) {
  ASSERT_TRUE(env_.CreateFolder(Path("target"), 0700).ok());
  WriteFile(Path("target\\inside.txt"), "in");
  WriteFile(Path("file.txt"), "file");
  ASSERT_TRUE(env_.CreateFolder(Path("junction"), 0700).ok());
  if (!MakeJunction(Path("junction"), Path("target"))) {
    // Wine 8 refuses FSCTL_SET_REPARSE_POINT (ERROR_NOT_SUPPORTED), and its
    // CreateSymbolicLinkW reports success while making nothing.
    GTEST_SKIP() << "this system makes no reparse points (error " << ::GetLastError() << ")";
  }
  EXPECT_EQ(Listed(folder_, FileInfo::Kind::kFolder),
            (std::vector<std::string>{"junction", "target"}));
  std::unique_ptr<Folder> root;
  ASSERT_TRUE(env_.OpenFolder(folder_, &root).ok());
  std::unique_ptr<Folder> junction;
  EXPECT_TRUE(root->OpenSubfolder("junction", &junction).IsMountPoint());
  EXPECT_EQ(junction, nullptr);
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
    std::unique_ptr<FileLock> lock;
    EXPECT_TRUE(env_.TryLockExistingFile(Path("file-link"), &lock).IsLink());
    EXPECT_EQ(lock, nullptr);
    bool removed = true;
    EXPECT_TRUE(env_.RemoveUnlockedFile(
                        Path("file-link"), [](const FileInfo&) { return true; }, &removed)
                    .ok());
    EXPECT_FALSE(removed);
    EXPECT_TRUE(env_.PathExists(Path("file.txt")));
  }
}

// file_holder.exe, another program at the test's files, as this build made it.
std::string HolderProgramPath() {
  const std::string built = KESTRUNE_FILE_HOLDER_PATH;
  return built.starts_with('/') ? "Z:" + built : built;
}

// Another program (file_holder.exe --rename) renaming `from` to `to`, as Explorer would: 0 when
// renamed, else the system's error code.
DWORD RenamedByAnotherProgram(const std::string& from, const std::string& to) {
  testing::TempFolder output;
  testing::CliProcess renamer(HolderProgramPath(), {.args = {"--rename", from, to},
                                                    .environment = {},
                                                    .file_size_limit = std::nullopt,
                                                    .capture_folder = output.path().string()});
  const int status = renamer.Wait();
  if (status == 0) return 0;
  const DWORD error = std::strtoul(renamer.out().c_str(), nullptr, 10);
  return error != 0 ? error : static_cast<DWORD>(-1);
}

// A folder held by a walk (the root it opened, and a subfolder opened from that) cannot be
// renamed away or replaced by another program while it is open, so the names the run joins to
// its path keep meaning what they meant; the names inside stay free. A reparse point below the
// root is never opened as a folder. (The folder's identity is the contract's.)
TEST_F(WindowsEnvTest, AHeldFolderStaysWhereItIs) {
  ASSERT_TRUE(env_.CreateFolder(Path("root"), 0700).ok());
  ASSERT_TRUE(env_.CreateFolder(Path("root\\sub"), 0700).ok());
  WriteFile(Path("root\\sub\\a.txt"), "a");
  std::unique_ptr<Folder> root;
  ASSERT_TRUE(env_.OpenFolder(Path("root"), &root).ok());
  std::unique_ptr<Folder> sub;
  ASSERT_TRUE(root->OpenSubfolder("sub", &sub).ok());

  ASSERT_TRUE(env_.CreateFolder(Path("root\\target"), 0700).ok());
  ASSERT_TRUE(env_.CreateFolder(Path("root\\junction"), 0700).ok());
  if (MakeJunction(Path("root\\junction"), Path("root\\target"))) {
    std::unique_ptr<Folder> junction;
    EXPECT_TRUE(root->OpenSubfolder("junction", &junction).IsMountPoint());
  }

  EXPECT_EQ(RenamedByAnotherProgram(Path("root\\sub"), Path("root\\moved")),
            static_cast<DWORD>(ERROR_SHARING_VIOLATION))
      << "the subfolder, held";
  EXPECT_EQ(RenamedByAnotherProgram(Path("root"), Path("moved")),
            static_cast<DWORD>(ERROR_SHARING_VIOLATION))
      << "the root, held";
  EXPECT_FALSE(env_.RenameFile(Path("root\\sub"), Path("root\\moved")).ok())
      << "nor by this program";
  EXPECT_EQ(RenamedByAnotherProgram(Path("root\\sub\\a.txt"), Path("root\\sub\\b.txt")), 0u)
      << "a name inside the held folder";
  EXPECT_EQ(ReadFile(Path("root\\sub\\b.txt")), "a");
  sub.reset();
  EXPECT_EQ(RenamedByAnotherProgram(Path("root\\sub"), Path("root\\moved")), 0u)
      << "free once released";
}

// Another program (file_holder.exe) holding the file open, sharing only reading, until the
// object goes (and ends it).
class HeldByAnotherProgram {
 public:
  explicit HeldByAnotherProgram(const std::string& path)
      : holder_(HolderProgramPath(), {.args = {path},
                                      .environment = {},
                                      .file_size_limit = std::nullopt,
                                      .capture_folder = output_.path().string()}) {
    // It says so once it holds the file (or ends when it cannot open it).
    while (holder_.Running() && holder_.out() != "held\n") ::Sleep(20);
  }

  bool holding() { return holder_.Running() && holder_.out() == "held\n"; }

 private:
  testing::TempFolder output_;
  testing::CliProcess holder_;
};

// Held past the retry's budget (the holder lets go only at the end), the source is a delete
// error, kept whole, with no output and no temporary beside it.
TEST_F(WindowsEnvTest, AFileHeldOpenElsewhereIsNotDeletedAndItsConversionIsUndone) {
  const std::string file = Path("held.txt");
  WriteFile(file, "plain text");
  HeldByAnotherProgram other(file);
  ASSERT_TRUE(other.holding());

  Status status = env_.RemoveFile(file);
  EXPECT_EQ(status.code(), Status::Code::kInUse) << status.message();
  EXPECT_FALSE(status.message().empty());
  EXPECT_TRUE(env_.PathExists(file));

  BatchCounters counters;
  ConversionContext context{env_, "Abcdefgh", counters};
  const FileReport report =
      EncryptFile(file, EncryptInputs{SecretText("pw"), {}, kNoDeadline}, context);
  EXPECT_EQ(report.outcome, FileOutcome::kDeleteError) << report.cause;
  EXPECT_EQ(counters.deleteErrorCount, 1);
  EXPECT_EQ(ReadFile(file), "plain text");
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(env_.ListFolder(folder_, &entries).ok());
  ASSERT_EQ(entries.size(), 1u) << "no output and no temporary: " << entries.back().name;
  EXPECT_EQ(entries[0].name, "held.txt");
}

// A name the system's own path rules would trim ("report.docx " to "report.docx") is the file
// converted, and its trimmed twin is never touched. The files are made and read back through
// the wide API with "\\?\" paths, not through the Env.
TEST_F(WindowsEnvTest, NamesEndingInABlankOrADotAreTheFilesConverted) {
  const std::wstring folder = Wide(folder_);
  ASSERT_TRUE(::CreateDirectoryW((folder + L"\\dir.").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW((folder + L"\\dir").c_str(), nullptr));
  const auto write = [&](const std::wstring& name, std::string_view bytes) {
    OwnedHandle file(::CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file.valid()) << ::GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  };
  const std::pair<std::string, std::string> cases[] = {
      {"report.docx ", "report.docx"}, {"notes.", "notes"}, {"dir./inner.txt", "dir/inner.txt"}};
  for (const auto& [odd, twin] : cases) {
    SCOPED_TRACE(odd);
    std::wstring odd_wide;
    std::wstring twin_wide;
    ASSERT_TRUE(Utf8ToWide(odd, &odd_wide) && Utf8ToWide(twin, &twin_wide));
    for (auto* name : {&odd_wide, &twin_wide})
      std::replace(name->begin(), name->end(), L'/', L'\\');
    write(odd_wide, "odd");
    write(twin_wide, "twin");

    BatchCounters counters;
    ConversionContext context{env_, "Abcdefgh", counters};
    const FileReport encrypted =
        EncryptFile(Path(odd), EncryptInputs{SecretText("pw"), {}, kNoDeadline}, context);
    EXPECT_EQ(encrypted.outcome, FileOutcome::kProcessed) << encrypted.cause;
    EXPECT_EQ(::GetFileAttributesW((folder + L"\\" + odd_wide).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW((folder + L"\\" + odd_wide + L".psw").c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadFile(Path(twin)), "twin");

    const FileReport decrypted =
        DecryptFile(Path(odd + ".psw"), DecryptInputs{SecretText("pw"), "20261216"}, context);
    EXPECT_EQ(decrypted.outcome, FileOutcome::kProcessed) << decrypted.cause;
    EXPECT_EQ(ReadFile(Path(odd)), "odd");
    EXPECT_EQ(ReadFile(Path(twin)), "twin");
  }
}

// A name with half of a UTF-16 surrogate pair is refused by its own name, never merged with
// a name that has U+FFFD there. Wine may not make such a file (its names are UTF-8 on the
// Linux side): the conversion functions are checked either way.
TEST_F(WindowsEnvTest, ANameWithALoneSurrogateIsRefusedAndNeverTakenForAnother) {
  const std::wstring lone = L"a\xD800.txt";
  EXPECT_EQ(WideToUtf8(lone), "a\xEF\xBF\xBD.txt");
  const std::string kept = WideToUtf8(lone, LoneSurrogates::kKept);
  EXPECT_EQ(kept, "a\xED\xA0\x80.txt");
  EXPECT_EQ(WideToUtf8(L"\xDC00", LoneSurrogates::kKept), "\xED\xB0\x80");
  EXPECT_EQ(WideToUtf8(L"\xD83D\xDE00", LoneSurrogates::kKept), "\xF0\x9F\x98\x80");
  std::wstring wide;
  const Status refused = LongPathForm(Path(kept), &wide);
  EXPECT_NE(refused.message().find("lone UTF-16 surrogate"), std::string::npos)
      << refused.message();
  EXPECT_EQ(LongPathForm(Path("a\xFF.txt"), &wide).message(), "the path is not valid UTF-8");

  const std::wstring folder = Wide(folder_);
  OwnedHandle file(::CreateFileW((folder + L"\\" + lone).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, 0, nullptr));
  if (!file.valid())
    GTEST_SKIP() << "this system makes no such name (error " << ::GetLastError() << ")";
  file = OwnedHandle();
  WriteFile(Path("a\xEF\xBF\xBD.txt"), "twin");
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(env_.ListFolder(folder_, &entries).ok());
  ASSERT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const FolderEntry& entry) {
    return entry.name == kept;
  })) << "the listing keeps the lone surrogate";
  BatchCounters counters;
  ConversionContext context{env_, "Abcdefgh", counters};
  const FileReport report =
      EncryptFile(Path(kept), EncryptInputs{SecretText("pw"), {}, kNoDeadline}, context);
  EXPECT_EQ(report.outcome, FileOutcome::kReadError);
  EXPECT_NE(report.cause.status.message().find("lone UTF-16 surrogate"), std::string::npos)
      << report.cause;
  EXPECT_EQ(ReadFile(Path("a\xEF\xBF\xBD.txt")), "twin");
  EXPECT_FALSE(env_.PathExists(Path("a\xEF\xBF\xBD.txt.psw")));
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

TEST_F(WindowsEnvTest, APathThatIsNotUtf8FailsCleanly) {
  FileInfo info;
  EXPECT_FALSE(env_.StatPath(Path("\xFF\xFE"), &info).ok());
  std::unique_ptr<OutputFile> output;
  EXPECT_FALSE(env_.CreateOutput(Path("\xC3"), 0600, &output).ok());
}

// The real kestrune-cli.exe started without a shell: a password file and a folder whose names
// have blanks (the folder's with a trailing backslash) and Japanese reach it as they are. (How
// a program ended, and a missing one, are the contract's.)
TEST_F(WindowsEnvTest, RunProgramPassesArgumentsVerbatim) {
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
}

// Argument lists with awkward arguments, and random mixes of blanks, tabs, quotes, backslashes
// and Japanese.
std::vector<std::vector<std::wstring>> AwkwardArgumentLists() {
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
  return lists;
}

std::vector<std::wstring> SystemParsed(const std::wstring& line) {
  int count = 0;
  wchar_t** parsed = ::CommandLineToArgvW(line.c_str(), &count);
  if (parsed == nullptr) return {L"(no parse)"};
  std::vector<std::wstring> arguments(parsed, parsed + count);
  ::LocalFree(parsed);
  return arguments;
}

// What the child's own parser (CommandLineToArgvW, as the C runtime parses) makes of the line:
// every argument back as it was.
TEST(WindowsCommandLineTest, TheSystemsParserGivesEveryArgumentBack) {
  for (const std::vector<std::wstring>& arguments : AwkwardArgumentLists()) {
    const std::wstring line = QuotedCommandLine(arguments);
    EXPECT_EQ(SystemParsed(line), arguments) << Utf8(std::filesystem::path(line).u8string());
  }
}

// Blanking the characters CommandLineArgumentSpan names takes exactly that argument out of
// what the system's parser reads, whatever the quoting; an index past the end names nothing.
TEST(WindowsCommandLineTest, AnArgumentsSpanIsWhereTheSystemsParserReadsIt) {
  std::vector<std::wstring> lines = {
      L"\"C:\\Program Files\\k.exe\"next a\"b c\"d \"\"\"e\" f\\\\\"g h\"",
      L"k.exe   \t\"\"  x\\\"y  ", L"\"k.exe\" a\"\"\"b c"};
  for (const std::vector<std::wstring>& arguments : AwkwardArgumentLists()) {
    lines.push_back(QuotedCommandLine(arguments));
  }
  for (const std::wstring& line : lines) {
    const std::vector<std::wstring> arguments = SystemParsed(line);
    const std::string shown = Utf8(std::filesystem::path(line).u8string());
    for (int index = 1; index < static_cast<int>(arguments.size()); ++index) {
      const std::optional<CommandLineSpan> span = CommandLineArgumentSpan(line, index);
      ASSERT_TRUE(span.has_value()) << shown << " argument " << index;
      std::wstring blanked = line;
      blanked.replace(span->start, span->length, span->length, L' ');
      std::vector<std::wstring> expected = arguments;
      expected.erase(expected.begin() + index);
      EXPECT_EQ(SystemParsed(blanked), expected) << shown << " argument " << index;
    }
    EXPECT_FALSE(CommandLineArgumentSpan(line, static_cast<int>(arguments.size())).has_value())
        << shown;
  }
}

// The start-up call: no crash dialog for this process (what Wine shows of it; the heap left out
// of error reports is asked of WerSetFlags, which Wine accepts without keeping).
TEST(WindowsProcessExposureTest, TheStartUpCallTurnsTheCrashDialogOff) {
  const UINT before = ::GetErrorMode();
  KeepSecretsOutOfDumps();
  EXPECT_NE(::GetErrorMode() & SEM_NOGPFAULTERRORBOX, 0u);
  EXPECT_EQ(::GetErrorMode() & before, before) << "the modes set before stay";
}

// The conversions themselves are the contract's; the locale's encoding here is always UTF-8.
TEST(WindowsTextTest, TheLocaleEncodingIsUtf8) {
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

// A second start's relative paths joined to the working folder by text alone: a name after the
// folder, "\x" after the folder's drive or share, "C:x" after drive C's own folder; nothing
// folded or trimmed. Paths that are absolute, empty or begin "\\" without a whole share need
// no working folder and stay as they are.
TEST(WindowsPathTest, RelativePathsJoinTheirWorkingFolderAsText) {
  struct Case {
    const char* folder;  // the working folder WorkingFolderDrive names
    const char* path;
    const char* drive;  // nullptr: the path needs no working folder and stays as it is
    const char* joined;
  };
  const Case cases[] = {
      {"C:\\work", "notes.txt", "", "C:\\work\\notes.txt"},
      {"C:\\work", "report.docx ", "", "C:\\work\\report.docx "},
      {"C:\\work", "name.", "", "C:\\work\\name."},
      {"C:\\work", "..\\x", "", "C:\\work\\..\\x"},
      {"C:\\work", ".", "", "C:\\work\\."},
      {"C:\\work", "a/b", "", "C:\\work\\a/b"},
      {"C:\\", "notes.txt", "", "C:\\notes.txt"},
      {"C:\\work", "\\x", "", "C:\\x"},
      {"C:\\work", "/x/..", "", "C:/x/.."},
      {"\\\\server\\share\\dir", "\\x", "", "\\\\server\\share\\x"},
      {"\\\\server\\share\\dir", "x", "", "\\\\server\\share\\dir\\x"},
      {"C:\\work", "C:x", "C:", "C:\\work\\x"},
      {"C:\\work", "C:..\\x", "C:", "C:\\work\\..\\x"},
      {"D:\\data", "d:report.docx ", "d:", "D:\\data\\report.docx "},
      {"D:\\data", "D:", "D:", "D:\\data"},
      {"D:\\", "D:x", "D:", "D:\\x"},
      {"C:\\", "Windows\\x", "", "C:\\Windows\\x"},
      {"C:\\work", "C:\\abs", nullptr, "C:\\abs"},
      {"C:\\work", "\\\\server\\share\\x", nullptr, "\\\\server\\share\\x"},
      {"C:\\work", "\\\\server", nullptr, "\\\\server"},
      {"C:\\work", "\\\\?\\C:\\x", nullptr, "\\\\?\\C:\\x"},
      {"C:\\work", "", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.path);
    const std::optional<std::string_view> drive = WorkingFolderDrive(c.path);
    if (c.drive == nullptr) {
      EXPECT_EQ(drive, std::nullopt);
    } else {
      EXPECT_EQ(drive, std::string_view(c.drive));
    }
    EXPECT_EQ(JoinToWorkingFolder(c.folder, c.path), c.joined);
  }
  // Once joined, a path typed in "C:\" is seen for the system path it is.
  EXPECT_TRUE(MayBeSystemPath(JoinToWorkingFolder("C:\\", "Windows\\x")));
}

// Each drive's working folder: the current drive's is the process's own, another drive's is
// the one its variable "=D:" keeps (as cmd sets it), or its root without one; what is no drive
// fails.
TEST_F(WindowsEnvTest, EachDriveHasItsOwnWorkingFolder) {
  const auto native = [](const std::string& utf8) {
    std::wstring wide;
    EXPECT_TRUE(Utf8ToWide(utf8, &wide)) << utf8;
    return fs::path(wide);
  };
  testing::ScopedEnvironment environment;
  environment.SetWorkingFolder(native(folder_));
  std::string own;
  ASSERT_TRUE(env_.WorkingFolder("", &own).ok());
  EXPECT_TRUE(fs::equivalent(native(own), native(folder_))) << own;
  std::string current_drive = own.substr(0, 2);
  for (int letter_case = 0; letter_case < 2; ++letter_case) {
    current_drive[0] = static_cast<char>(current_drive[0] ^ 0x20);
    std::string read;
    ASSERT_TRUE(env_.WorkingFolder(current_drive, &read).ok()) << current_drive;
    EXPECT_EQ(read, own) << current_drive;
  }

  const char other = (current_drive[0] | 0x20) == 'q' ? 'R' : 'Q';
  const std::string other_drive = {other, ':'};
  const std::wstring variable = {L'=', static_cast<wchar_t>(other), L':'};
  wchar_t saved[MAX_PATH] = {};
  const bool had_variable = ::GetEnvironmentVariableW(variable.c_str(), saved, MAX_PATH) > 0;
  const std::string kept = other_drive + "\\kept by cmd\\日本";
  ASSERT_TRUE(::SetEnvironmentVariableW(variable.c_str(), native(kept).c_str()));
  std::string read;
  EXPECT_TRUE(env_.WorkingFolder(other_drive, &read).ok());
  EXPECT_EQ(read, kept);
  ASSERT_TRUE(::SetEnvironmentVariableW(variable.c_str(), nullptr));
  EXPECT_TRUE(env_.WorkingFolder(other_drive, &read).ok());
  EXPECT_EQ(read, other_drive + "\\");
  if (had_variable) ::SetEnvironmentVariableW(variable.c_str(), saved);

  read = "untouched";
  for (const char* not_a_drive : {"1:", "C", "CC:", "C:\\", "\\"}) {
    EXPECT_FALSE(env_.WorkingFolder(not_a_drive, &read).ok()) << not_a_drive;
  }
  EXPECT_EQ(read, "untouched");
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
      // Names keep their trailing dots and blanks, the folders' too.
      {"C:\\a\\notes.", L"\\\\?\\C:\\a\\notes."},
      {"C:\\a.\\report.docx ", L"\\\\?\\C:\\a.\\report.docx "},
      {"C:\\a\\b\\..\\..", L"\\\\?\\C:\\"},
      {"C:\\a\\", L"\\\\?\\C:\\a"},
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
