/*
 * Encodes UTF-8 one scalar at a time through a generated table. The whole text converts or nothing
 * is returned, and buffers are wiped because the text may be a password.
 */
#include "web/core/cp932_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "engine/text.h"
#include "platform/secure_wipe.h"

namespace kestrune {
namespace {

struct Cp932Form {
  std::uint32_t code_point;
  std::uint16_t form;   // one byte below 0x100, else two, high byte first
  std::uint8_t length;  // 0 for a value iconv drops without a trace
};

constexpr Cp932Form kCp932Forms[] = {
#include "cp932_table.inc"
};

const Cp932Form* FormOf(std::uint32_t code_point) {
  // Binary search, so the table must stay sorted by code_point.
  const auto* found = std::lower_bound(
      std::begin(kCp932Forms), std::end(kCp932Forms), code_point,
      [](const Cp932Form& form, std::uint32_t value) { return form.code_point < value; });
  if (found == std::end(kCp932Forms) || found->code_point != code_point) return nullptr;
  return found;
}

}  // namespace

bool EncodeCp932(std::string_view text, std::string* cp932) {
  std::string out;
  // A scalar takes at least one input byte and yields at most two, so `out` never reallocates and
  // leaves an unwiped copy behind.
  out.reserve(text.size() * 2);
  for (std::size_t index = 0; index < text.size();) {
    const Utf8Scalar scalar = FirstUtf8Scalar(text.substr(index));
    const Cp932Form* form = scalar.length > 0 ? FormOf(scalar.value) : nullptr;
    if (form == nullptr) {
      SecureWipe(out);
      cp932->clear();
      return false;
    }
    index += scalar.length;
    // A form of 0x82A0 is written as 0x82, then 0xA0; length 0 writes nothing yet still succeeds.
    if (form->length == 2) out.push_back(static_cast<char>(form->form >> 8));
    if (form->length >= 1) out.push_back(static_cast<char>(form->form & 0xFF));
  }
  SecureWipe(*cp932);
  *cp932 = std::move(out);
  return true;
}

}  // namespace kestrune
