// Prints the CP932 form the Linux programs give every Unicode scalar value, through the real
// Env's text conversion (the one the command line and the window use for passwords): one line
// per value from U+0000 to U+10FFFF, surrogates left out, in order, each
//   XXXX BYTES
// with the value in upper-case hex (at least four digits) and its CP932 bytes in lower-case hex,
// or "-" when it has none (nothing after the space when the system turns it into no bytes, as
// iconv does the tag characters U+E0000 to U+E007F). The page's own table is compared with this
// output.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/env.h"

namespace {

// The UTF-8 form of one scalar value.
std::string Utf8(std::uint32_t value) {
  std::string out;
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
  return out;
}

}  // namespace

int main() {
  kestrune::Env* env = kestrune::DefaultEnv();
  for (std::uint32_t value = 0; value <= 0x10FFFF; ++value) {
    if (value >= 0xD800 && value <= 0xDFFF) continue;
    std::string converted;
    const bool has_form = env->ConvertText("UTF-8", "CP932", Utf8(value), &converted).ok();
    std::printf("%04X %s\n", static_cast<unsigned>(value), has_form ? Hex(converted).c_str() : "-");
  }
  return std::ferror(stdout) != 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
