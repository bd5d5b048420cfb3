// Multibyte text helpers over byte text in a given code page: CP932 (two-byte characters
// start at lead bytes 0x81-0x9F and 0xE0-0xFC; path separators '\' and ':') or UTF-8
// (a lead byte starts a sequence of 2 to 4 bytes, a byte that fits no sequence stands
// alone; path separators those of the platform, see platform/path_syntax.h). Separators and '.'
// count only where they begin a character of their own. All functions are pure and thread-safe;
// results are returned by value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

enum class CodePage { kCp932, kUtf8 };

// Code page of paths on this platform.
inline constexpr CodePage kPathCodePage = CodePage::kUtf8;

inline constexpr std::size_t kNoPosition = std::string_view::npos;

// Byte count of the character that starts at `index` (1 to 4; never past the text's end
// for UTF-8; a CP932 lead byte always counts 2, even as the text's last byte).
std::size_t CharacterLength(std::string_view text, std::size_t index, CodePage code_page);

// True when the byte at `index` begins a character of its own (is not inside another one).
bool BeginsCharacter(std::string_view text, std::size_t index, CodePage code_page);

// True for the code page's path separators ('\' and ':' for CP932, '/' for UTF-8).
bool IsPathSeparator(char byte, CodePage code_page);

// Position of the last `value` byte that begins a character of its own, or kNoPosition.
std::size_t FindLastChar(std::string_view text, char value, CodePage code_page);

// The part of a platform path after its last separator (the whole path when it has none).
std::string_view PathBaseName(std::string_view path);
// The part of a platform path up to and with its last separator ("./" or ".\" when it has
// none).
std::string PathFolderPart(std::string_view path);

// Position where `pattern` first occurs in `text`, single bytes compared with ASCII case
// folded (A-Z only), multibyte characters compared exactly; kNoPosition when the text or
// the pattern is empty or there is no match.
std::size_t FindTextNoCase(std::string_view text, std::string_view pattern, CodePage code_page);

// The Unicode scalar value of the well-formed UTF-8 sequence at the start of `text` and its
// length in bytes; a length of 0 when the text is empty or its first byte begins no such
// sequence (a stray or missing continuation byte, an overlong form, a surrogate, a value above
// U+10FFFF).
struct Utf8Scalar {
  std::size_t length;
  char32_t value;
};
Utf8Scalar FirstUtf8Scalar(std::string_view text);

// Decimal text with comma thousands separators: 1234567 -> "1,234,567", -1234 -> "-1,234".
std::string FormatThousands(std::int64_t value);

// Copies the next path component of `text`, starting at `start`, into *component (at most
// `limit` bytes; '"' toggles quoting and is not copied; separators inside quotes are copied;
// leading separators are skipped). Returns the position where the walk stopped (the ending
// separator, the text's end, or the first byte left uncopied by the limit), or kNoPosition
// when the component is empty.
std::size_t NextPathToken(std::string_view text, std::size_t start, std::string* component,
                          std::size_t limit, CodePage code_page);

// atoi of the piece of `count` bytes at 1-based `start`: 0 when start is past the end;
// a piece running past the end is cut to it; otherwise a count below 1 or above 32 gives 0.
int MidToInt(std::string_view text, int start, int count);

}  // namespace kestrune
