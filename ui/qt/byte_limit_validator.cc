#include "ui/qt/byte_limit_validator.h"

#include "ui/window/typed_text.h"

namespace kestrune::ui {

ByteLimitValidator::ByteLimitValidator(Env& env, std::string encoding, int max_bytes,
                                       QObject* parent)
    : QValidator(parent), env_(env), encoding_(std::move(encoding)), max_bytes_(max_bytes) {}

QValidator::State ByteLimitValidator::validate(QString& input, int& position) const {
  (void)position;
  return FitsTypedLimit(env_, input.toUtf8().toStdString(), encoding_, max_bytes_) ? Acceptable
                                                                                   : Invalid;
}

}  // namespace kestrune::ui
