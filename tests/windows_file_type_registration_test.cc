// The .psw file type and the right-click entry on files and folders in the user's classes of the
// real registry (the build's Wine prefix in this project's runs). Values are read back through
// HKEY_CURRENT_USER\Software\Classes itself: Wine does not show the user's classes through
// HKEY_CLASSES_ROOT. The keys that are ours (.psw, Kestrune, and the verb Kestrune.Open of "*"
// and of Directory) are removed before and after each test.
#include "keys/windows/file_type_registration.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "keys/file_type_registration.h"

namespace kestrune {
namespace {

const std::wstring kClasses = L"Software\\Classes\\";

void DeleteClassTree(const std::wstring& key) {
  const LSTATUS status = ::RegDeleteTreeW(HKEY_CURRENT_USER, (kClasses + key).c_str());
  ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << status;
}

bool ClassKeyExists(const std::wstring& key) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, (kClasses + key).c_str(), 0, KEY_READ, &opened) !=
      ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(opened);
  return true;
}

// The value `name` of `key` (null: the default value) when it is there as REG_SZ.
std::optional<std::wstring> ClassValue(const std::wstring& key, const wchar_t* name = nullptr) {
  DWORD bytes = 0;
  const std::wstring path = kClasses + key;
  if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (::RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_SZ, nullptr, value.data(),
                     &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(bytes / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return value;
}

void SetClassValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (kClasses + key).c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(::RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  ::RegCloseKey(opened);
}

struct ExpectedEntry {
  std::wstring key;
  std::wstring value;
};

// Our verb on every file and on every folder.
const std::wstring kFilesVerb = L"*\\shell\\Kestrune.Open";
const std::wstring kFoldersVerb = L"Directory\\shell\\Kestrune.Open";

// The nine entries for the program `program` (the path as the test wrote it, in UTF-16): the
// file type's five, then the right-click entry's four.
std::vector<ExpectedEntry> ExpectedEntries(const std::wstring& program) {
  return {
      {L".psw", L"Kestrune"},
      {L"Kestrune", L"暗号化ドキュメント"},
      {L"Kestrune\\DefaultIcon", L"\"" + program + L"\",0"},
      {L"Kestrune\\shell", L"open"},
      {L"Kestrune\\shell\\open\\command", L"\"" + program + L"\" \"%1\""},
      {kFilesVerb, L"Kestrune で開く"},
      {kFilesVerb + L"\\command", L"\"" + program + L"\" --open \"%1\""},
      {kFoldersVerb, L"Kestrune で開く"},
      {kFoldersVerb + L"\\command", L"\"" + program + L"\" --open \"%1\""},
  };
}

class WindowsFileTypeRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoveOurKeys(); }
  void TearDown() override { RemoveOurKeys(); }

  static void RemoveOurKeys() {
    const std::wstring ours_and_others[] = {L".psw",
                                            L"Kestrune",
                                            kFilesVerb,
                                            kFoldersVerb,
                                            L"*\\shell\\Other.Verb",
                                            L"Directory\\shell\\Other.Verb"};
    for (const std::wstring& key : ours_and_others) {
      DeleteClassTree(key);
    }
  }

  void ExpectEntriesFor(const std::wstring& program) {
    for (const ExpectedEntry& entry : ExpectedEntries(program)) {
      EXPECT_EQ(ClassValue(entry.key), entry.value)
          << std::string(entry.key.begin(), entry.key.end());
    }
  }

  std::ostringstream diagnostics_;
};

TEST_F(WindowsFileTypeRegistrationTest, WritesTheNineEntriesAndRewritesThemLeavingTheRestAlone) {
  // What other programs may have put there: a value of the extension, a sub-key, an open
  // command of an earlier install, and verbs of their own on files and folders.
  SetClassValue(L".psw", L"Content Type", L"application/x-other");
  SetClassValue(L".psw\\OpenWithProgids", L"Other.Type", L"");
  SetClassValue(L"Kestrune\\shell\\open\\command", nullptr, L"\"C:\\Old\\Kestrune.exe\" \"%1\"");
  SetClassValue(L"*\\shell\\Other.Verb\\command", nullptr, L"other.exe \"%1\"");
  SetClassValue(L"Directory\\shell\\Other.Verb", nullptr, L"Other");

  RegisterFileType(*DefaultEnv(), "C:\\Program Files\\Kestrune\\Kestrune.exe", "<svg/>",
                   &diagnostics_);
  EXPECT_EQ(diagnostics_.str(), "");
  ExpectEntriesFor(L"C:\\Program Files\\Kestrune\\Kestrune.exe");
  EXPECT_EQ(ClassValue(L".psw", L"Content Type"), L"application/x-other");
  EXPECT_EQ(ClassValue(L".psw\\OpenWithProgids", L"Other.Type"), L"");
  EXPECT_EQ(ClassValue(L"*\\shell\\Other.Verb\\command"), L"other.exe \"%1\"");
  EXPECT_EQ(ClassValue(L"Directory\\shell\\Other.Verb"), L"Other");

  // The program moved: the next registration names the new place.
  RegisterFileType(*DefaultEnv(), "D:\\Tools\\Kestrune.exe", "", &diagnostics_);
  EXPECT_EQ(diagnostics_.str(), "");
  ExpectEntriesFor(L"D:\\Tools\\Kestrune.exe");
  EXPECT_EQ(ClassValue(L".psw", L"Content Type"), L"application/x-other");
}

// Written through the wide API: a path no code page can spell (the key is not in CP932) comes
// back as it was.
TEST_F(WindowsFileTypeRegistrationTest, ANonAsciiProgramPathRoundTrips) {
  RegisterFileType(*DefaultEnv(), "C:\\Users\\山田\\ツール 🔑\\Kestrune.exe", "", &diagnostics_);
  EXPECT_EQ(diagnostics_.str(), "");
  ExpectEntriesFor(L"C:\\Users\\山田\\ツール 🔑\\Kestrune.exe");
}

TEST_F(WindowsFileTypeRegistrationTest, APathThatIsNotAbsoluteWritesNothing) {
  for (const std::string program :
       {"", "Kestrune.exe", "Tools\\Kestrune.exe", "C:Kestrune.exe", "\\Tools\\Kestrune.exe"}) {
    std::ostringstream diagnostics;
    RegisterFileType(*DefaultEnv(), program, "", &diagnostics);
    EXPECT_EQ(diagnostics.str(), "file-type registration: not registered: the program's path \"" +
                                     program + "\" is not absolute\n");
    EXPECT_FALSE(ClassKeyExists(L".psw")) << program;
    EXPECT_FALSE(ClassKeyExists(L"Kestrune")) << program;
    EXPECT_FALSE(ClassKeyExists(kFilesVerb)) << program;
    EXPECT_FALSE(ClassKeyExists(kFoldersVerb)) << program;
  }
}

// The system's classes with chosen keys refused, and every call recorded.
class RefusingClasses final : public UserClasses {
 public:
  explicit RefusingClasses(std::set<std::string> refused) : refused_(std::move(refused)) {}

  Status SetDefaultValue(const std::string& key, const std::string& text) override {
    calls_.push_back(key);
    if (refused_.contains(key)) return Status::Error(Status::Code::kAccessDenied, "Access denied");
    return SystemUserClasses()->SetDefaultValue(key, text);
  }
  void NotifyAssociationsChanged() override { calls_.push_back("notify"); }

  const std::vector<std::string>& calls() const { return calls_; }

 private:
  std::set<std::string> refused_;
  std::vector<std::string> calls_;
};

TEST_F(WindowsFileTypeRegistrationTest, AFailedEntryIsReportedAndTheOthersAreStillWritten) {
  RefusingClasses classes({".psw", "Kestrune\\shell"});
  RegisterFileTypeIn(classes, "C:\\Kestrune\\Kestrune.exe", &diagnostics_);

  EXPECT_EQ(diagnostics_.str(),
            "file-type registration: cannot set HKEY_CURRENT_USER\\Software\\Classes\\.psw: "
            "Access denied\n"
            "file-type registration: cannot set "
            "HKEY_CURRENT_USER\\Software\\Classes\\Kestrune\\shell: Access denied\n");
  EXPECT_EQ(classes.calls(),
            (std::vector<std::string>{".psw", "Kestrune", "Kestrune\\DefaultIcon",
                                      "Kestrune\\shell", "Kestrune\\shell\\open\\command",
                                      "*\\shell\\Kestrune.Open", "*\\shell\\Kestrune.Open\\command",
                                      "Directory\\shell\\Kestrune.Open",
                                      "Directory\\shell\\Kestrune.Open\\command", "notify"}));
  EXPECT_FALSE(ClassKeyExists(L".psw"));
  EXPECT_EQ(ClassValue(L"Kestrune"), L"暗号化ドキュメント");
  EXPECT_EQ(ClassValue(L"Kestrune\\DefaultIcon"), L"\"C:\\Kestrune\\Kestrune.exe\",0");
  // The command's key made its parent, but the parent's own value was refused.
  EXPECT_EQ(ClassValue(L"Kestrune\\shell"), std::nullopt);
  EXPECT_EQ(ClassValue(L"Kestrune\\shell\\open\\command"),
            L"\"C:\\Kestrune\\Kestrune.exe\" \"%1\"");
}

// A real failure of the system's registry: a text that is not UTF-8 is refused, never written
// with a replaced character.
TEST_F(WindowsFileTypeRegistrationTest, TheSystemsClassesRefuseTextThatIsNotUtf8) {
  const Status refused = SystemUserClasses()->SetDefaultValue("Kestrune", "caf\xE9");
  EXPECT_FALSE(refused.ok());
  EXPECT_FALSE(ClassKeyExists(L"Kestrune"));
}

}  // namespace
}  // namespace kestrune
