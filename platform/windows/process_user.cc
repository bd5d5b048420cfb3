#include "platform/windows/process_user.h"

#include <sddl.h>

#include <vector>

#include "platform/windows/owned_handle.h"

namespace kestrune {

namespace {

// The SID text of what the token of `process` holds as `kind`, a structure that starts with a
// SID_AND_ATTRIBUTES (TOKEN_USER, TOKEN_MANDATORY_LABEL); empty when it cannot be read.
std::wstring TokenSid(HANDLE process, TOKEN_INFORMATION_CLASS kind) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  const OwnedHandle owned_token(token);
  DWORD size = 0;
  ::GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size < sizeof(SID_AND_ATTRIBUTES) ||
      !::GetTokenInformation(token, kind, buffer.data(), size, &size)) {
    return {};
  }
  LPWSTR text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<SID_AND_ATTRIBUTES*>(buffer.data())->Sid, &text)) {
    return {};
  }
  std::wstring sid(text);
  ::LocalFree(text);
  return sid;
}

}  // namespace

std::wstring ProcessUserSid(HANDLE process) { return TokenSid(process, TokenUser); }

std::wstring ProcessIntegritySid(HANDLE process) { return TokenSid(process, TokenIntegrityLevel); }

}  // namespace kestrune
