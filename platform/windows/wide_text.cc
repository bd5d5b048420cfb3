/*
 * Converts text between UTF-8 and UTF-16 and turns Win32 error numbers into a Status. The two
 * directions differ in strictness: the way to UTF-16 refuses malformed input, while the way back
 * is encoded by hand, so that the caller can choose what becomes of a lone surrogate. An error's
 * message takes that second path, and its code comes from a table. No state is shared between
 * calls.
 */
#include "platform/windows/wide_text.h"

#include <climits>

namespace kestrune {

bool Utf8ToWide(std::string_view utf8, std::wstring* wide) {
  wide->clear();
  // MultiByteToWideChar fails on a length of zero, so empty text must succeed here.
  if (utf8.empty()) return true;
  if (utf8.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const int length = static_cast<int>(utf8.size());
  // The first call only measures, in UTF-16 units; the second fills exactly that many.
  const int needed =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  wide->resize(static_cast<std::size_t>(needed));
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide->data(),
                            needed) != needed) {
    wide->clear();
    return false;
  }
  return true;
}

std::string WideToUtf8(std::wstring_view wide, LoneSurrogates lone) {
  std::string utf8;
  utf8.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t code = wide[i];
    const bool high = code >= 0xD800 && code <= 0xDBFF;
    const bool low_follows = i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
    if (high && low_follows) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600; ++i consumes the low half, which
      // would otherwise be encoded again.
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF && lone == LoneSurrogates::kReplaced) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      utf8.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      utf8.push_back(static_cast<char>(0xE0 | (code >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xF0 | (code >> 18)));
      utf8.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return utf8;
}

bool HoldsLoneSurrogate(std::string_view utf8) {
  for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const auto next = static_cast<unsigned char>(utf8[i + 1]);
    // Valid UTF-8 follows ED only with 80 to 9F; A0 to BF there encodes D800 to DFFF.
    if (lead == 0xED && next >= 0xA0 && next <= 0xBF) return true;
  }
  return false;
}

namespace {

// The system's text for `error` in the user's language, without its line ending or final
// full stop (as strerror gives it on POSIX).
std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores its own buffer's address in `text`, to be released with
  // LocalFree. IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are passed.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message;
  if (length > 0 && text != nullptr) message.assign(text, length);
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.pop_back();
  }
  // Only after the line ending is gone can the full stop be last.
  if (!message.empty() && message.back() == L'.') message.pop_back();
  if (message.empty()) return "Windows error " + std::to_string(error);
  return WideToUtf8(message);
}

}  // namespace

namespace {

using Code = Status::Code;
// WindowsEnv::OpenSource relies on the kAccessDenied row to recognise a folder.
constexpr SystemErrorCode kWindowsErrorCodes[] = {
    {ERROR_FILE_NOT_FOUND, Code::kNotFound},     {ERROR_PATH_NOT_FOUND, Code::kNotFound},
    {ERROR_FILE_EXISTS, Code::kExists},          {ERROR_ALREADY_EXISTS, Code::kExists},
    {ERROR_DISK_FULL, Code::kNoSpace},           {ERROR_HANDLE_DISK_FULL, Code::kNoSpace},
    {ERROR_ACCESS_DENIED, Code::kAccessDenied},  {ERROR_WRITE_PROTECT, Code::kAccessDenied},
    {ERROR_SHARING_VIOLATION, Code::kInUse},     {ERROR_LOCK_VIOLATION, Code::kInUse},
    {ERROR_FILENAME_EXCED_RANGE, Code::kTooLong}};

}  // namespace

Status WindowsError(DWORD error) {
  return Status::Error(CodeOfSystemError(error, kWindowsErrorCodes), SystemMessage(error));
}

}  // namespace kestrune
