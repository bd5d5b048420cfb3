#include "ui/window/typed_text.h"

namespace kestrune::ui {

std::optional<SecretText> EncodeTypedText(Env& env, std::string_view text,
                                          std::string_view encoding) {
  if (encoding == "UTF-8") return SecretText(text);
  std::string encoded;
  const bool converted = env.ConvertText("UTF-8", encoding, text, &encoded).ok();
  std::optional<SecretText> secret;
  if (converted) secret.emplace(encoded);
  SecureWipe(encoded);
  return secret;
}

bool FitsTypedLimit(Env& env, std::string_view text, std::string_view encoding, int max_bytes) {
  const std::optional<SecretText> encoded = EncodeTypedText(env, text, encoding);
  return encoded && encoded->size() <= static_cast<std::size_t>(max_bytes);
}

}  // namespace kestrune::ui
