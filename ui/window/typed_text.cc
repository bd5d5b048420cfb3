/*
 * Measures typed text and compares the result with a box's limit. FitsTypedLimit relies on
 * MeasureTypedText, which either sums widths from the code points or converts the text through Env
 * and takes the encoded size. A failed conversion travels up as an empty optional and ends as
 * false.
 */
#include "ui/window/typed_text.h"

#include "engine/text.h"

namespace kestrune::ui {

namespace {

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
  // Runs after a failed conversion too, and must follow emplace, which still reads the buffer.
  SecureWipe(encoded);
  return secret;
}

std::size_t TypedWidth(std::string_view text) {
  std::size_t width = 0;
  while (!text.empty()) {
    const Utf8Scalar next = FirstUtf8Scalar(text);
    // Length 0 marks a malformed byte: dropping one byte keeps the loop advancing. "a", U+3042,
    // then a stray 0xFF give 1 + 2 + 2 = 5.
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
  // A measure equal to the limit still fits.
  return measured && *measured <= limit.most;
}

}  // namespace kestrune::ui
