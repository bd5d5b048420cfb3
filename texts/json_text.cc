/*
 * Builds a quoted JSON string in one pass over the bytes. Bytes below 0x80 are copied or escaped
 * one at a time; from 0x80 up, WellFormedLength decides whether a whole character is copied or a
 * single byte is replaced.
 */
#include "texts/json_text.h"

#include <cstdint>
#include <cstdio>

namespace kestrune {
namespace {

// Length of the well-formed UTF-8 character at `index` (2 to 4), or 0 when the bytes there
// are not one (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t WellFormedLength(std::string_view text, std::size_t index) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
  const std::uint8_t lead = byte(index);
  std::size_t length = 0;
  std::uint8_t low = 0x80;  // the range the second byte must fall in
  std::uint8_t high = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms: C0 80 would spell U+0000
  // a second time.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    // ED A0 80 would be the surrogate U+D800, so after ED the second byte stops at 9F.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // This must come before the reads below, which would otherwise run past the end of a cut
  // character.
  if (index + length > text.size()) return 0;
  if (byte(index + 1) < low || byte(index + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(index + k) < 0x80 || byte(index + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  std::string json = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte >= 0x80) {
      const std::size_t length = WellFormedLength(bytes, i);
      if (length == 0) {
        json += "\\ufffd";
        // Only one byte is skipped, so a final E3 81 gives two replacements and a valid character
        // after a bad byte is kept.
        ++i;
      } else {
        json.append(bytes.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (byte) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      case '\b':
        json += "\\b";
        break;
      case '\f':
        json += "\\f";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          json += escaped;
        } else {
          json += static_cast<char>(byte);
        }
    }
    ++i;
  }
  json += '"';
  return json;
}

}  // namespace kestrune
