#include "ui/window/typed_text.h"

namespace kestrune::ui {

std::optional<std::string> EncodeTypedText(Env& env, std::string_view text,
                                           std::string_view encoding) {
  if (encoding == "UTF-8") return std::string(text);
  std::string encoded;
  if (!env.ConvertText("UTF-8", encoding, text, &encoded).ok()) return std::nullopt;
  return encoded;
}

bool FitsTypedLimit(Env& env, std::string_view text, std::string_view encoding, int max_bytes) {
  const std::optional<std::string> encoded = EncodeTypedText(env, text, encoding);
  return encoded && encoded->size() <= static_cast<std::size_t>(max_bytes);
}

}  // namespace kestrune::ui
