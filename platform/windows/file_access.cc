#include "platform/windows/file_access.h"

#include <aclapi.h>

#include <utility>

#include "platform/windows/wide_text.h"

namespace kestrune {
namespace {

// Frees what GetSecurityInfo allocated.
class LocalMemory {
 public:
  ~LocalMemory() {
    if (memory_ != nullptr) ::LocalFree(memory_);
  }
  PSECURITY_DESCRIPTOR* receive() { return &memory_; }
  PSECURITY_DESCRIPTOR get() const { return memory_; }

 private:
  PSECURITY_DESCRIPTOR memory_ = nullptr;
};

// Wine keeps no DACL of a file: it shows one made from the Unix permission bits and, given
// one, turns it back into bits that are wider than the source's (0600 came out 0770). There
// the file's own bits stay the only access, as the output had before DACLs were copied.
bool FileDaclsAreMadeUp() {
  static const bool made_up =
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return made_up;
}

}  // namespace

Status OutputDaclOf(PSECURITY_DESCRIPTOR source, std::vector<std::uint8_t>* dacl) {
  dacl->clear();
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  if (!::GetSecurityDescriptorDacl(source, &present, &list, &defaulted)) {
    return LastWindowsError();
  }
  if (!present || list == nullptr) return Status::Ok();
  // A copy of the list with each entry's inherited mark cleared in place. The entries keep
  // their order, so an access check reads them as it reads the source's (inherited entries
  // come after explicit ones; made explicit they stay there).
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(list);
  std::vector<std::uint8_t> entries(bytes, bytes + list->AclSize);
  auto* copy = reinterpret_cast<PACL>(entries.data());
  for (DWORD index = 0; index < copy->AceCount; ++index) {
    void* entry = nullptr;
    if (!::GetAce(copy, index, &entry)) return LastWindowsError();
    static_cast<ACE_HEADER*>(entry)->AceFlags &= ~static_cast<BYTE>(INHERITED_ACE);
  }
  SECURITY_DESCRIPTOR absolute;
  if (!::InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION) ||
      !::SetSecurityDescriptorDacl(&absolute, TRUE, copy, FALSE) ||
      !::SetSecurityDescriptorControl(&absolute, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return LastWindowsError();
  }
  DWORD size = 0;
  ::MakeSelfRelativeSD(&absolute, nullptr, &size);  // asks for the size
  std::vector<std::uint8_t> descriptor(size);
  if (size == 0 || !::MakeSelfRelativeSD(&absolute, descriptor.data(), &size)) {
    return LastWindowsError();
  }
  *dacl = std::move(descriptor);
  return Status::Ok();
}

Status ReadDaclThroughHandle(HANDLE handle, std::vector<std::uint8_t>* dacl) {
  dacl->clear();
  if (FileDaclsAreMadeUp()) return Status::Ok();
  LocalMemory descriptor;
  const DWORD error = ::GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, nullptr, nullptr, descriptor.receive());
  if (error != ERROR_SUCCESS) return WindowsError(error);
  return OutputDaclOf(descriptor.get(), dacl);
}

Status SetDaclThroughHandle(HANDLE handle, const std::vector<std::uint8_t>& dacl) {
  if (dacl.empty()) return Status::Ok();
  auto descriptor = const_cast<std::uint8_t*>(dacl.data());
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  if (!::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present) {
    return Status::Error(Status::Code::kOther, "the source's DACL cannot be read back");
  }
  const DWORD error = ::SetSecurityInfo(
      handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      nullptr, nullptr, list, nullptr);
  if (error != ERROR_SUCCESS) return WindowsError(error);
  return Status::Ok();
}

}  // namespace kestrune
