/*
 * Measures text by its encoded bytes instead of its characters. Each edit is encoded as a whole by
 * EncodeText, and validate() judges the length of the result.
 */
#include "ui/byte_limit_validator.h"

namespace kestrune::ui {

std::optional<std::string> EncodeText(Env& env, const QString& text, std::string_view encoding) {
  const QByteArray utf8 = text.toUtf8();
  std::string encoded;
  // Already in the wanted form, so Env's converter is not called.
  if (encoding == "UTF-8") return utf8.toStdString();
  if (!env.ConvertText("UTF-8", encoding, std::string_view(utf8.constData(), utf8.size()), &encoded)
           .ok()) {
    return std::nullopt;
  }
  return encoded;
}

ByteLimitValidator::ByteLimitValidator(Env& env, std::string encoding, int max_bytes,
                                       QObject* parent)
    : QValidator(parent), env_(env), encoding_(std::move(encoding)), max_bytes_(max_bytes) {}

QValidator::State ByteLimitValidator::validate(QString& input, int& position) const {
  (void)position;
  const std::optional<std::string> encoded = EncodeText(env_, input, encoding_);
  // Invalid, not Intermediate, makes QLineEdit drop the edit. With CP932 and a limit of 4, two
  // kanji pass and a third, making 6, is refused.
  if (!encoded || encoded->size() > static_cast<std::size_t>(max_bytes_)) return Invalid;
  return Acceptable;
}

}  // namespace kestrune::ui
