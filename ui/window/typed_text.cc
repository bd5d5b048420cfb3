#include "ui/window/typed_text.h"

namespace kestrune::ui {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point, or a
// length of 0 when the first byte begins none (overlong forms, surrogates and values above
// U+10FFFF included).
struct CodePoint {
  std::size_t length;
  char32_t value;
};

CodePoint FirstCodePoint(std::string_view text) {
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

std::size_t WidthOf(char32_t code_point) {
  const bool single = code_point <= 0x7F || (code_point >= 0xFF61 && code_point <= 0xFF9F);
  return single ? 1 : 2;
}

}  // namespace

std::optional<SecretText> EncodeTypedText(Env& env, std::string_view text,
                                          std::string_view encoding) {
  std::string encoded;
  const bool converted = env.ConvertText("UTF-8", encoding, text, &encoded).ok();
  std::optional<SecretText> secret;
  if (converted) secret.emplace(encoded);
  SecureWipe(encoded);
  return secret;
}

std::size_t TypedWidth(std::string_view text) {
  std::size_t width = 0;
  while (!text.empty()) {
    const CodePoint next = FirstCodePoint(text);
    if (next.length == 0) {
      width += 2;
      text.remove_prefix(1);
    } else {
      width += WidthOf(next.value);
      text.remove_prefix(next.length);
    }
  }
  return width;
}

std::optional<std::size_t> MeasureTypedText(Env& env, std::string_view text, TypedMeasure measure) {
  switch (measure) {
    case TypedMeasure::kWidth:
      return TypedWidth(text);
    case TypedMeasure::kCp932Bytes: {
      const std::optional<SecretText> encoded = EncodeTypedText(env, text, "CP932");
      if (!encoded) return std::nullopt;
      return encoded->size();
    }
  }
  return std::nullopt;
}

bool FitsTypedLimit(Env& env, std::string_view text, const TypedLimit& limit) {
  const std::optional<std::size_t> measured = MeasureTypedText(env, text, limit.measure);
  return measured && *measured <= limit.most;
}

}  // namespace kestrune::ui
