// Outputs get their sources' DACL on Windows: a protected or explicit DACL set on a source is
// read back from its outputs through GetSecurityInfo, and a source that only inherits from its
// folder gives outputs that inherit too. Wine 8 keeps no DACL of a file (see SetUp): there the
// tests say so and skip.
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
  for (DWORD index = 0; list != nullptr && index < list->AceCount; ++index) {
    void* raw = nullptr;
    EXPECT_TRUE(::GetAce(list, index, &raw));
    // Allowed and denied entries share one layout.
    const auto* entry = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
    wchar_t* sid = nullptr;
    EXPECT_TRUE(::ConvertSidToStringSidW(const_cast<DWORD*>(&entry->SidStart), &sid));
    dacl.entries.push_back(
        {entry->Header.AceType, entry->Header.AceFlags, entry->Mask, WideToUtf8(sid)});
    ::LocalFree(sid);
  }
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
    RoundTrip(path, [&](const Dacl& output) { EXPECT_EQ(output, source); });
    ASSERT_TRUE(::DeleteFileW(Wide(path).c_str()));
  }
}

TEST_F(WindowsFileAccessTest, InheritingSourceGivesInheritingOutputs) {
  const std::string folder = folder_ / "shared";
  ASSERT_TRUE(::CreateDirectoryW(Wide(folder).c_str(), nullptr));
  SetDacl(folder, "D:P(A;OICI;FA;;;" + me_ + ")(A;OICI;FR;;;BU)", true);
  const std::string path = folder + "\\doc.txt";
  testing::WriteFile(path, testing::RandomBytes(1000, 2));
  const Dacl source = DaclOf(path);
  ASSERT_TRUE(OnlyInherits(source)) << source;
  ASSERT_FALSE(source.entries.empty()) << "the folder hands its entries down";
  RoundTrip(path, [&](const Dacl& output) {
    EXPECT_TRUE(OnlyInherits(output)) << output;
    EXPECT_EQ(output, source);
  });
}

}  // namespace
}  // namespace kestrune
