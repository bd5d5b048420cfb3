#include "engine/text.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/path_syntax.h"

namespace kestrune {
namespace {

unsigned char Byte(std::string_view text, std::size_t index) {
  return static_cast<unsigned char>(text[index]);
}

bool IsCp932Lead(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsUtf8Continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Length a UTF-8 lead byte asks for (1 for a byte that is no lead).
std::size_t Utf8SequenceLength(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 1;
}

// Length of the UTF-8 character at `index`: the full sequence when every continuation byte
// it needs is present inside the text, otherwise 1 (the lead stands alone).
std::size_t Utf8CharacterLength(std::string_view text, std::size_t index) {
  const std::size_t length = Utf8SequenceLength(Byte(text, index));
  if (length == 1 || length > text.size() - index) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsUtf8Continuation(Byte(text, index + k))) return 1;
  }
  return length;
}

// Bytes of the character at `index` that lie inside the text (a CP932 lead byte at the very
// end counts as a character of one byte here). `index` must be inside the text.
std::size_t Step(std::string_view text, std::size_t index, CodePage code_page) {
  return std::min(CharacterLength(text, index, code_page), text.size() - index);
}

char FoldAscii(char byte) { return (byte >= 'A' && byte <= 'Z') ? byte - 'A' + 'a' : byte; }

// True when `pattern` matches the text at character start `position`: single-byte text
// characters compare folded, multibyte ones exactly (a pattern that ends inside a multibyte
// text character does not match).
bool MatchesAt(std::string_view text, std::size_t position, std::string_view pattern,
               CodePage code_page) {
  std::size_t t = position;
  std::size_t p = 0;
  while (p < pattern.size()) {
    if (t >= text.size()) return false;
    const std::size_t length = Step(text, t, code_page);
    if (length == 1) {
      if (FoldAscii(text[t]) != FoldAscii(pattern[p])) return false;
    } else if (text.substr(t, length) != pattern.substr(p, length)) {  // substr clamps
      return false;
    }
    t += length;
    p += length;
  }
  return true;
}

bool IsCSpace(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' ||
         byte == '\r';
}

// atoi over `piece`, except that a value beyond int saturates to INT_MAX or INT_MIN.
int ParseIntSaturating(std::string_view piece) {
  std::size_t i = 0;
  while (i < piece.size() && IsCSpace(piece[i])) ++i;
  bool negative = false;
  if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) {
    negative = piece[i] == '-';
    ++i;
  }
  // Magnitude capped just past the int range, so it never overflows however long the digits.
  constexpr std::int64_t kCap = static_cast<std::int64_t>(INT_MAX) + 1;
  std::int64_t magnitude = 0;
  for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
    magnitude = std::min(kCap, magnitude * 10 + (piece[i] - '0'));
  }
  if (negative) return static_cast<int>(-magnitude);  // -kCap is INT_MIN.
  return static_cast<int>(std::min<std::int64_t>(magnitude, INT_MAX));
}

}  // namespace

// An index at or past the text's end has no character; it counts 1 so that walks still
// advance.
std::size_t CharacterLength(std::string_view text, std::size_t index, CodePage code_page) {
  if (index >= text.size()) return 1;
  if (code_page == CodePage::kCp932) return IsCp932Lead(Byte(text, index)) ? 2 : 1;
  return Utf8CharacterLength(text, index);
}

// Same answer as walking whole characters from index 0, without the walk from the start.
// CP932: a byte that is no lead byte always ends a character, so a character starts right
// after it; the run of lead-range bytes between there and `index` pairs off, and `index`
// begins a character when that run is even. (Looking at byte index-1 alone is not enough:
// trail bytes may lie in the lead range, as in 0x88 0x9F.)
// UTF-8: only a continuation byte can sit inside another character; it does when the nearest
// non-continuation byte before it (at most 3 back) starts a sequence that reaches it.
bool BeginsCharacter(std::string_view text, std::size_t index, CodePage code_page) {
  if (index >= text.size()) return false;
  if (code_page == CodePage::kCp932) {
    std::size_t leads = 0;
    while (leads < index && IsCp932Lead(Byte(text, index - leads - 1))) ++leads;
    return leads % 2 == 0;
  }
  if (!IsUtf8Continuation(Byte(text, index))) return true;
  for (std::size_t back = 1; back <= 3 && back <= index; ++back) {
    if (!IsUtf8Continuation(Byte(text, index - back))) {
      return Utf8CharacterLength(text, index - back) <= back;
    }
  }
  return true;
}

bool IsPathSeparator(char byte, CodePage code_page) {
  if (code_page == CodePage::kCp932) return byte == '\\' || byte == ':';
  return IsPathSeparatorByte(byte);
}

// One forward walk that keeps the last hit gives the same position as searching backwards
// and testing each candidate, in linear time.
std::size_t FindLastChar(std::string_view text, char value, CodePage code_page) {
  std::size_t found = kNoPosition;
  for (std::size_t i = 0; i < text.size(); i += Step(text, i, code_page)) {
    if (text[i] == value) found = i;
  }
  return found;
}

namespace {

// Platform paths are UTF-8, where a separator byte never occurs inside a character.
std::size_t FindLastSeparator(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparatorByte(path[i - 1])) return i - 1;
  }
  return kNoPosition;
}

}  // namespace

std::string_view PathBaseName(std::string_view path) {
  const std::size_t slash = FindLastSeparator(path);
  return slash == kNoPosition ? path : path.substr(slash + 1);
}

std::string PathFolderPart(std::string_view path) {
  const std::size_t slash = FindLastSeparator(path);
  if (slash == kNoPosition) return std::string{'.', PreferredPathSeparator()};
  return std::string(path.substr(0, slash + 1));
}

// Candidates are tried only at character starts; after a failed candidate the search goes on
// with the character that follows it. A character cut short by the text's end (a CP932 lead
// byte as the last byte) is compared as the bytes that are there.
std::size_t FindTextNoCase(std::string_view text, std::string_view pattern, CodePage code_page) {
  if (text.empty() || pattern.empty()) return kNoPosition;
  for (std::size_t i = 0; i < text.size(); i += Step(text, i, code_page)) {
    if (MatchesAt(text, i, pattern, code_page)) return i;
  }
  return kNoPosition;
}

Utf8Scalar FirstUtf8Scalar(std::string_view text) {
  if (text.empty()) return {0, 0};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    value = (value << 6) | (next & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {0, 0};
  }
  return {length, value};
}

std::string FormatThousands(std::int64_t value) {
  // Negate in unsigned arithmetic so that INT64_MIN has a magnitude too.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (value < 0) out.push_back('-');
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// Quotes and separators are recognised only on bytes that begin a character; the other bytes
// of a multibyte character are copied as they come. The limit may stop the copy inside a
// multibyte character; a later call that starts there copies the rest of that character as
// component bytes (a `start` inside a character is resolved against the whole text).
std::size_t NextPathToken(std::string_view text, std::size_t start, std::string* component,
                          std::size_t limit, CodePage code_page) {
  component->clear();
  bool quoted = false;
  bool begun = false;
  // Position of the next byte that begins a character.
  std::size_t next_start = start;
  if (start < text.size() && !BeginsCharacter(text, start, code_page)) {
    do {
      ++next_start;
    } while (next_start < text.size() && !BeginsCharacter(text, next_start, code_page));
  }
  std::size_t i = start;
  for (; i < text.size() && component->size() < limit; ++i) {
    const char byte = text[i];
    if (i != next_start) {
      component->push_back(byte);
      begun = true;
      continue;
    }
    next_start = i + Step(text, i, code_page);
    if (byte == '"') {
      quoted = !quoted;
      begun = true;
      continue;
    }
    if (!quoted && IsPathSeparator(byte, code_page)) {
      if (begun) break;
      continue;
    }
    component->push_back(byte);
    begun = true;
  }
  return component->empty() ? kNoPosition : i;
}

// Beyond what the header states: a start below 1 gives 0, and a value outside int (possible
// with any piece of 10 or more digits, including a piece longer than 32 bytes after the cut to
// the text's end) saturates to INT_MAX or INT_MIN instead of overflowing.
int MidToInt(std::string_view text, int start, int count) {
  if (start < 1) return 0;
  const auto first = static_cast<std::size_t>(start);
  if (first > text.size()) return 0;
  const std::size_t available = text.size() - first + 1;
  std::size_t length;
  if (count > 0 && static_cast<std::size_t>(count) > available) {
    length = available;
  } else if (count < 1 || count > 32) {
    return 0;
  } else {
    length = static_cast<std::size_t>(count);
  }
  return ParseIntSaturating(text.substr(first - 1, length));
}

}  // namespace kestrune
