/*
 * Judges a proposed edit of a text box by converting its whole text to UTF-8, testing that against
 * the stored limit and wiping the converted copy.
 */
#include "ui/qt/typed_limit_validator.h"

#include <string>

#include "platform/secure_wipe.h"
#include "ui/qt/dialog_framework.h"

namespace kestrune::ui {

TypedLimitValidator::TypedLimitValidator(Env& env, TypedLimit limit, QObject* parent)
    : QValidator(parent), env_(env), limit_(limit) {}

QValidator::State TypedLimitValidator::validate(QString& input, int& position) const {
  (void)position;
  std::string typed = ControlTextUtf8(input);
  const bool fits = FitsTypedLimit(env_, typed, limit_);
  SecureWipe(typed);
  // Never Intermediate: a text over the limit is refused at once.
  return fits ? Acceptable : Invalid;
}

}  // namespace kestrune::ui
