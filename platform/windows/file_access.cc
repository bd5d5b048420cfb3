#include "platform/windows/file_access.h"

#include <aclapi.h>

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

// True when the DACL is protected from inheritance or holds an entry not inherited from the
// folder: what the folder alone would not give a new file there.
bool HasOwnEntries(PSECURITY_DESCRIPTOR descriptor, PACL dacl) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (::GetSecurityDescriptorControl(descriptor, &control, &revision) &&
      (control & SE_DACL_PROTECTED)) {
    return true;
  }
  for (DWORD index = 0; dacl != nullptr && index < dacl->AceCount; ++index) {
    void* entry = nullptr;
    if (::GetAce(dacl, index, &entry) &&
        !(static_cast<const ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE)) {
      return true;
    }
  }
  return false;
}

// Wine keeps no DACL of a file: it shows one made from the Unix permission bits and, given
// one, turns it back into bits that are wider than the source's (0600 came out 0770). There
// the file's own bits stay the only access, as the output had before DACLs were copied.
bool FileDaclsAreMadeUp() {
  static const bool made_up =
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return made_up;
}

}  // namespace

Status ReadOwnDaclThroughHandle(HANDLE handle, std::vector<std::uint8_t>* dacl) {
  dacl->clear();
  if (FileDaclsAreMadeUp()) return Status::Ok();
  LocalMemory descriptor;
  PACL list = nullptr;
  const DWORD error = ::GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, &list, nullptr, descriptor.receive());
  if (error != ERROR_SUCCESS) return WindowsError(error);
  // No DACL at all (a file system without security, or a null DACL open to everyone): the
  // output inherits, which is never wider.
  if (list == nullptr || !HasOwnEntries(descriptor.get(), list)) return Status::Ok();
  const auto* bytes = static_cast<const std::uint8_t*>(descriptor.get());
  dacl->assign(bytes, bytes + ::GetSecurityDescriptorLength(descriptor.get()));
  return Status::Ok();
}

Status SetOwnDaclThroughHandle(HANDLE handle, const std::vector<std::uint8_t>& dacl) {
  if (dacl.empty()) return Status::Ok();
  auto descriptor = const_cast<std::uint8_t*>(dacl.data());
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present ||
      !::GetSecurityDescriptorControl(descriptor, &control, &revision)) {
    return Status::Error(Status::Code::kOther, "the source's DACL cannot be read back");
  }
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                     : UNPROTECTED_DACL_SECURITY_INFORMATION);
  const DWORD error =
      ::SetSecurityInfo(handle, SE_FILE_OBJECT, what, nullptr, nullptr, list, nullptr);
  if (error != ERROR_SUCCESS) return WindowsError(error);
  return Status::Ok();
}

}  // namespace kestrune
