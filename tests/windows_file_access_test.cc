// Outputs get their sources' whole DACL on Windows, protected, with inherited entries made
// explicit, so an output never holds what its folder hands down and its source did not.
// OutputDaclTest holds the descriptor built for an output to tables of source and folder
// entries (the folder's share taken by Windows's rule for a new file, which Wine does not keep);
// WindowsFileAccessTest reads real outputs back through GetSecurityInfo. Wine 8 keeps no DACL of
// a file (see its SetUp): there the second says so and skips.
#include <windows.h>
// After windows.h, which they need:
#include <aclapi.h>
#include <sddl.h>
// windows.h names the system's own file encryption calls EncryptFile and DecryptFile.
#undef EncryptFile
#undef DecryptFile

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file_conversion.h"
#include "platform/env.h"
#include "platform/windows/file_access.h"
#include "platform/windows/long_path.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/wide_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

using testing::kTestHeaderKey;

constexpr char kPassword[] = "correct horse";

std::wstring Wide(const std::string& path) {
  std::wstring wide;
  EXPECT_TRUE(LongPathForm(path, &wide).ok()) << path;
  return wide;
}

// One entry of a DACL as the system keeps it.
struct AccessEntry {
  int type = 0;
  int flags = 0;
  ACCESS_MASK mask = 0;
  std::string sid;
  friend bool operator==(const AccessEntry&, const AccessEntry&) = default;
};

struct Dacl {
  bool is_protected = false;
  std::vector<AccessEntry> entries;
  friend bool operator==(const Dacl&, const Dacl&) = default;
};

std::ostream& operator<<(std::ostream& out, const Dacl& dacl) {
  out << (dacl.is_protected ? "protected" : "inheriting");
  for (const AccessEntry& entry : dacl.entries) {
    out << " (" << entry.type << " " << entry.flags << " " << std::hex << entry.mask << std::dec
        << " " << entry.sid << ")";
  }
  return out;
}

// The entries of `list` as the system keeps them.
std::vector<AccessEntry> EntriesOf(PACL list) {
  std::vector<AccessEntry> entries;
  for (DWORD index = 0; list != nullptr && index < list->AceCount; ++index) {
    void* raw = nullptr;
    EXPECT_TRUE(::GetAce(list, index, &raw));
    // Allowed and denied entries share one layout.
    const auto* entry = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
    wchar_t* sid = nullptr;
    EXPECT_TRUE(::ConvertSidToStringSidW(const_cast<DWORD*>(&entry->SidStart), &sid));
    entries.push_back(
        {entry->Header.AceType, entry->Header.AceFlags, entry->Mask, WideToUtf8(sid)});
    ::LocalFree(sid);
  }
  return entries;
}

// The file's DACL, read back through a handle with GetSecurityInfo.
Dacl DaclOf(const std::string& path) {
  OwnedHandle handle(::CreateFileW(Wide(path).c_str(), READ_CONTROL,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  EXPECT_TRUE(handle.valid()) << path;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  Dacl dacl;
  const DWORD error = ::GetSecurityInfo(handle.get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, &list, nullptr, &descriptor);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS)) << path;
  if (error != ERROR_SUCCESS) return dacl;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  EXPECT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
  dacl.is_protected = (control & SE_DACL_PROTECTED) != 0;
  dacl.entries = EntriesOf(list);
  ::LocalFree(descriptor);
  return dacl;
}

// Gives the file or folder the DACL of `sddl` through a handle, protected or merged with what its
// folder hands down.
void SetDacl(const std::string& path, const std::string& sddl, bool protect) {
  std::wstring wide_sddl;
  ASSERT_TRUE(Utf8ToWide(sddl, &wide_sddl));
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
      wide_sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
      << sddl;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted));
  OwnedHandle handle(::CreateFileW(Wide(path).c_str(), READ_CONTROL | WRITE_DAC,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(handle.valid()) << path;
  const DWORD error = ::SetSecurityInfo(
      handle.get(), SE_FILE_OBJECT,
      DACL_SECURITY_INFORMATION |
          (protect ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION),
      nullptr, nullptr, list, nullptr);
  ::LocalFree(descriptor);
  ASSERT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS)) << path;
}

bool OnlyInherits(const Dacl& dacl) {
  if (dacl.is_protected) return false;
  for (const AccessEntry& entry : dacl.entries) {
    if (!(entry.flags & INHERITED_ACE)) return false;
  }
  return true;
}

// What an output of `source` holds: the same entries in the same order, none marked inherited,
// protected.
Dacl AsOutputOf(Dacl source) {
  source.is_protected = true;
  for (AccessEntry& entry : source.entries) entry.flags &= ~INHERITED_ACE;
  return source;
}

// A security descriptor made from SDDL text, freed when the object goes.
class Descriptor {
 public:
  explicit Descriptor(const std::string& sddl) {
    std::wstring wide;
    EXPECT_TRUE(Utf8ToWide(sddl, &wide));
    EXPECT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        wide.c_str(), SDDL_REVISION_1, &descriptor_, nullptr))
        << sddl;
  }
  ~Descriptor() { ::LocalFree(descriptor_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  PSECURITY_DESCRIPTOR get() const { return descriptor_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The DACL a descriptor holds; `present` false when it holds none.
Dacl DaclIn(PSECURITY_DESCRIPTOR descriptor, bool* present = nullptr) {
  BOOL has = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  EXPECT_TRUE(::GetSecurityDescriptorDacl(descriptor, &has, &list, &defaulted));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  EXPECT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
  if (present != nullptr) *present = has && list != nullptr;
  return Dacl{(control & SE_DACL_PROTECTED) != 0, EntriesOf(list)};
}

// The DACL a new file in a folder whose DACL is `folder` holds once given the output
// descriptor `given` through SetSecurityInfo (none given: it keeps what it got when it was
// made), by Windows's rule for a file: a protected DACL is kept as it is; otherwise the given
// explicit entries come first, then every entry the folder hands to files (OI), marked
// inherited and no longer inheritable.
Dacl FileDaclInFolder(const std::vector<std::uint8_t>& given, const Dacl& folder) {
  Dacl file;
  if (!given.empty()) {
    file = DaclIn(const_cast<std::uint8_t*>(given.data()));
    if (file.is_protected) return file;
    std::erase_if(file.entries,
                  [](const AccessEntry& entry) { return entry.flags & INHERITED_ACE; });
  }
  for (AccessEntry entry : folder.entries) {
    if (!(entry.flags & OBJECT_INHERIT_ACE)) continue;
    entry.flags = INHERITED_ACE;
    file.entries.push_back(entry);
  }
  return file;
}

// The descriptor built for an output, by what the output then holds in a folder of its own:
// whatever the folder hands down, the output holds exactly its source's entries (none of them
// inheritable from then on), and protected, so later changes to the folder's entries do not
// reach it. A source without a DACL, or with a null one (open to everyone), gives an output that
// inherits.
TEST(OutputDaclTest, TheOutputHoldsExactlyItsSourcesEntries) {
  const std::string me = DefaultEnv()->UserIdText();
  // A shared folder's entries: everyone reads, and I may do everything.
  const std::string shared = "D:(A;OICI;FR;;;WD)(A;OICI;FA;;;" + me + ")";
  struct Case {
    const char* name;
    std::string source;
    std::string folder;
    std::string expected;  // the output's DACL in that folder, "" for the folder's own
  };
  const Case cases[] = {
      {"moved from a private folder into a shared one: the old folder's entries, still marked "
       "inherited",
       "D:(A;ID;FA;;;" + me + ")", shared, "D:P(A;;FA;;;" + me + ")"},
      {"in place: what its folder gave it", "D:(A;ID;FR;;;WD)(A;ID;FA;;;" + me + ")", shared,
       "D:P(A;;FR;;;WD)(A;;FA;;;" + me + ")"},
      {"an explicit entry beside inherited ones", "D:(A;;FR;;;BU)(A;ID;FA;;;" + me + ")", shared,
       "D:P(A;;FR;;;BU)(A;;FA;;;" + me + ")"},
      {"explicit entries only, the folder's left out", "D:(A;;FA;;;" + me + ")", shared,
       "D:P(A;;FA;;;" + me + ")"},
      {"protected", "D:P(A;;FA;;;" + me + ")(A;;FR;;;BU)", shared,
       "D:P(A;;FA;;;" + me + ")(A;;FR;;;BU)"},
      {"denied entries keep their places: explicit, then inherited",
       "D:(D;;FW;;;BU)(A;;FR;;;BU)(D;ID;FA;;;AN)(A;ID;FA;;;" + me + ")", shared,
       "D:P(D;;FW;;;BU)(A;;FR;;;BU)(D;;FA;;;AN)(A;;FA;;;" + me + ")"},
      {"the folder's entries changed since the source got them",
       "D:(A;ID;FA;;;" + me + ")(A;ID;FR;;;BU)", "D:(A;OICI;FA;;;WD)",
       "D:P(A;;FA;;;" + me + ")(A;;FR;;;BU)"},
      {"inheritable entries of the source stay, but a file hands nothing down",
       "D:(A;OICIID;FA;;;" + me + ")", shared, "D:P(A;OICI;FA;;;" + me + ")"},
      {"an empty DACL, which lets no one in", "D:", shared, "D:P"},
      {"no DACL: the output inherits", "O:BA", shared, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Descriptor source(c.source);
    std::vector<std::uint8_t> given;
    ASSERT_TRUE(OutputDaclOf(source.get(), &given).ok());
    const Dacl folder = DaclIn(Descriptor(c.folder).get());
    EXPECT_EQ(given.empty(), c.expected.empty()) << "a descriptor to give, or none";
    EXPECT_EQ(FileDaclInFolder(given, folder), c.expected.empty()
                                                   ? FileDaclInFolder({}, folder)
                                                   : DaclIn(Descriptor(c.expected).get()));
  }

  // A null DACL (everyone may do everything; Wine's SDDL parser makes none): nothing to give.
  SECURITY_DESCRIPTOR open_to_all;
  ASSERT_TRUE(::InitializeSecurityDescriptor(&open_to_all, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&open_to_all, TRUE, nullptr, FALSE));
  std::vector<std::uint8_t> given;
  ASSERT_TRUE(OutputDaclOf(&open_to_all, &given).ok());
  EXPECT_TRUE(given.empty()) << "the output inherits";
}

class WindowsFileAccessTest : public ::testing::Test {
 protected:
  // Encrypts `path`, then decrypts its .psw file; each output's DACL is handed to `check`.
  template <typename Check>
  void RoundTrip(const std::string& path, Check check) {
    BatchCounters counters;
    ConversionContext context{*DefaultEnv(), kTestHeaderKey, counters};
    FileReport report =
        EncryptFile(path, EncryptInputs{SecretText(kPassword), {}, kNoDeadline}, context);
    ASSERT_EQ(report.outcome, FileOutcome::kProcessed) << report.cause;
    check(DaclOf(path + ".psw"));
    report = DecryptFile(path + ".psw", DecryptInputs{SecretText(kPassword), "20261216"}, context);
    ASSERT_EQ(report.outcome, FileOutcome::kProcessed) << report.cause;
    check(DaclOf(path));
  }

  // Wine keeps no DACL of a file: it shows one made from the Unix mode bits (SYSTEM, the owner,
  // Everyone) whatever it was given. These tests need a system that keeps what it is given, as
  // Windows does.
  void SetUp() override {
    const std::string probe = folder_ / "probe";
    testing::WriteFile(probe, {1});
    SetDacl(probe, "D:P(A;;FA;;;" + me_ + ")(A;;FR;;;BU)", true);
    const Dacl kept = DaclOf(probe);
    if (!kept.is_protected) GTEST_SKIP() << "this system does not keep a file's DACL: " << kept;
  }

  const std::string me_ = DefaultEnv()->UserIdText();
  testing::TempFolder folder_;
};

TEST_F(WindowsFileAccessTest, ProtectedOrExplicitDaclGoesToTheOutputs) {
  struct Case {
    const char* name;
    std::string sddl;
    bool protect;
  };
  const Case cases[] = {
      {"protected: the owner and Users' read", "D:P(A;;FA;;;" + me_ + ")(A;;FR;;;BU)", true},
      {"an explicit entry beside what the folder hands down", "D:(A;;FA;;;" + me_ + ")(A;;FR;;;BU)",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_ / "doc.txt";
    testing::WriteFile(path, testing::RandomBytes(1000, 1));
    SetDacl(path, c.sddl, c.protect);
    const Dacl source = DaclOf(path);
    ASSERT_EQ(source.is_protected, c.protect) << source;
    ASSERT_FALSE(OnlyInherits(source)) << source;
    RoundTrip(path, [&](const Dacl& output) { EXPECT_EQ(output, AsOutputOf(source)); });
    ASSERT_TRUE(::DeleteFileW(Wide(path).c_str()));
  }
}

// A file moved within a volume keeps the entries its old folder gave it, still marked
// inherited: moved from a private folder into a shared one, its outputs are as private as it
// (the shared folder's entries are not theirs), and they stay so when the folder's entries change.
TEST_F(WindowsFileAccessTest, AnInheritingSourceGivesItsEntriesNotItsFoldersToTheOutputs) {
  const std::string private_folder = folder_ / "private";
  const std::string shared = folder_ / "shared";
  ASSERT_TRUE(::CreateDirectoryW(Wide(private_folder).c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(Wide(shared).c_str(), nullptr));
  SetDacl(private_folder, "D:P(A;OICI;FA;;;" + me_ + ")", true);
  SetDacl(shared, "D:P(A;OICI;FA;;;" + me_ + ")(A;OICI;FR;;;WD)", true);
  testing::WriteFile(private_folder + "\\doc.txt", testing::RandomBytes(1000, 2));
  const std::string path = shared + "\\doc.txt";
  ASSERT_TRUE(::MoveFileW(Wide(private_folder + "\\doc.txt").c_str(), Wide(path).c_str()));
  const Dacl source = DaclOf(path);
  ASSERT_TRUE(OnlyInherits(source)) << source;
  ASSERT_EQ(source.entries.size(), 1u) << "the private folder's entry alone: " << source;
  RoundTrip(path, [&](const Dacl& output) { EXPECT_EQ(output, AsOutputOf(source)); });

  SetDacl(shared, "D:P(A;OICI;FA;;;" + me_ + ")(A;OICI;FA;;;BU)", true);
  EXPECT_EQ(DaclOf(path), AsOutputOf(source)) << "the folder's change does not reach it";
}

}  // namespace
}  // namespace kestrune
