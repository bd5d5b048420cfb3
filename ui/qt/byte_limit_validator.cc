/*
 * Checks each edit of a box against a byte limit, leaving the rule itself to FitsTypedLimit.
 */
#include "ui/qt/byte_limit_validator.h"

#include "platform/secure_wipe.h"
#include "ui/qt/dialog_framework.h"
#include "ui/window/typed_text.h"

namespace kestrune::ui {

ByteLimitValidator::ByteLimitValidator(Env& env, std::string encoding, int max_bytes,
                                       QObject* parent)
    : QValidator(parent), env_(env), encoding_(std::move(encoding)), max_bytes_(max_bytes) {}

QValidator::State ByteLimitValidator::validate(QString& input, int& position) const {
  (void)position;
  std::string typed = ControlTextUtf8(input);
  const bool fits = FitsTypedLimit(env_, typed, encoding_, max_bytes_);
  SecureWipe(typed);
  // There is no Intermediate answer: a line edit undoes an Invalid change, so a paste that is too
  // long is refused whole.
  return fits ? Acceptable : Invalid;
}

}  // namespace kestrune::ui
