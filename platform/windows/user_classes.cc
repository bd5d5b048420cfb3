#include "platform/windows/user_classes.h"

#include <windows.h>
// After windows.h, which it needs:
#include <shlobj.h>

#include <limits>

#include "platform/windows/wide_text.h"

namespace kestrune {
namespace {

constexpr wchar_t kUserClassesKey[] = L"Software\\Classes\\";

// The wide API throughout: the texts (a Japanese description, a program path) are not limited
// to the system's code page.
class SystemClasses final : public UserClasses {
 public:
  Status SetDefaultValue(const std::string& key, const std::string& text) override {
    std::wstring wide_key;
    std::wstring wide_text;
    if (!Utf8ToWide(key, &wide_key) || !Utf8ToWide(text, &wide_text)) {
      return Status::Error(Status::Code::kOther, "not valid UTF-8");
    }
    // REG_SZ's size counts the terminating zero.
    if (wide_text.size() >= std::numeric_limits<DWORD>::max() / sizeof(wchar_t)) {
      return Status::Error(Status::Code::kTooLong, "the text is too long for the registry");
    }
    HKEY opened = nullptr;
    const LSTATUS created =
        ::RegCreateKeyExW(HKEY_CURRENT_USER, (kUserClassesKey + wide_key).c_str(), 0, nullptr,
                          REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &opened, nullptr);
    if (created != ERROR_SUCCESS) return WindowsError(static_cast<DWORD>(created));
    const LSTATUS set = ::RegSetValueExW(
        opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide_text.c_str()),
        static_cast<DWORD>((wide_text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(opened);
    if (set != ERROR_SUCCESS) return WindowsError(static_cast<DWORD>(set));
    return Status::Ok();
  }

  void NotifyAssociationsChanged() override {
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  }
};

}  // namespace

UserClasses* SystemUserClasses() {
  static SystemClasses classes;
  return &classes;
}

}  // namespace kestrune
