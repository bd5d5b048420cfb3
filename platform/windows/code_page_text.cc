#include "platform/windows/code_page_text.h"

#include <windows.h>

#include <climits>
#include <optional>

#include "platform/secure_wipe.h"

namespace kestrune {
namespace {

constexpr UINT kCp932 = 932;

// The code page of an encoding name, spelled in any case with or without '-' and '_'.
std::optional<UINT> CodePageOf(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  if (key == "UTF8") return CP_UTF8;
  if (key == "CP932" || key == "MS932" || key == "WINDOWS31J") return kCp932;
  return std::nullopt;
}

// The six characters whose Japanese forms differ between systems, turned into the form the
// Windows code page holds. iconv maps both forms to the same bytes; so does this.
wchar_t Cp932Form(wchar_t unit) {
  switch (unit) {
    case 0x301C:  // WAVE DASH
      return 0xFF5E;
    case 0x2016:  // DOUBLE VERTICAL LINE
      return 0x2225;
    case 0x2212:  // MINUS SIGN
      return 0xFF0D;
    case 0x00A2:  // CENT SIGN
      return 0xFFE0;
    case 0x00A3:  // POUND SIGN
      return 0xFFE1;
    case 0x00AC:  // NOT SIGN
      return 0xFFE2;
    default:
      return unit;
  }
}

Status NoFormIn(std::string_view encoding) {
  return Status::Error(Status::Code::kOther, "a character has no form in " + std::string(encoding));
}

bool ToWide(UINT code_page, std::string_view text, std::wstring* wide) {
  const int length = static_cast<int>(text.size());
  const int needed =
      ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  wide->assign(static_cast<std::size_t>(needed), L'\0');
  return ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), length, wide->data(),
                               needed) == needed;
}

bool FromWide(UINT code_page, const std::wstring& wide, std::string* text) {
  const int length = static_cast<int>(wide.size());
  // UTF-8 takes no default character: a lone surrogate fails instead.
  const DWORD flags = code_page == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used_default_out = code_page == CP_UTF8 ? nullptr : &used_default;
  const int needed = ::WideCharToMultiByte(code_page, flags, wide.data(), length, nullptr, 0,
                                           nullptr, used_default_out);
  if (needed <= 0 || used_default) return false;
  text->assign(static_cast<std::size_t>(needed), '\0');
  return ::WideCharToMultiByte(code_page, flags, wide.data(), length, text->data(), needed, nullptr,
                               used_default_out) == needed &&
         !used_default;
}

void WipeWide(std::wstring& wide) {
  wide.resize(wide.capacity());
  SecureWipe(wide.data(), wide.size() * sizeof(wchar_t));
  wide.clear();
}

}  // namespace

Status ConvertCodePageText(std::string_view from_encoding, std::string_view to_encoding,
                           std::string_view text, std::string* converted) {
  const std::optional<UINT> from = CodePageOf(from_encoding);
  const std::optional<UINT> to = CodePageOf(to_encoding);
  if (!from || !to) {
    return Status::Error(Status::Code::kOther, "cannot convert from " + std::string(from_encoding) +
                                                   " to " + std::string(to_encoding));
  }
  if (text.size() > static_cast<std::size_t>(INT_MAX / 4)) {
    return Status::Error(Status::Code::kTooLong, "the text is too long to convert");
  }
  if (text.empty()) {
    converted->clear();
    return Status::Ok();
  }
  std::wstring wide;
  if (!ToWide(*from, text, &wide)) {
    WipeWide(wide);
    return NoFormIn(to_encoding);  // malformed input, reported as iconv does
  }
  if (*to == kCp932) {
    for (wchar_t& unit : wide) unit = Cp932Form(unit);
  }
  std::string out;
  const bool ok = FromWide(*to, wide, &out);
  WipeWide(wide);
  if (!ok) {
    SecureWipe(out);
    return NoFormIn(to_encoding);
  }
  *converted = std::move(out);
  return Status::Ok();
}

}  // namespace kestrune
