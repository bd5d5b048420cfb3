// TypedLimitValidator: holds what a person types into a box to the box's TypedLimit (bytes of
// the CP932 form for a password box, widths for the path box; ui/window/typed_text.h) and
// refuses the characters that limit's measure refuses. Applies to typing, pasting and input
// method commits, not to text the program puts in with setText. Thread rule: the GUI thread;
// the Env must outlive the validator.
#pragma once

#include <QValidator>

#include "platform/env.h"
#include "ui/window/typed_text.h"

namespace kestrune::ui {

class TypedLimitValidator : public QValidator {
 public:
  TypedLimitValidator(Env& env, TypedLimit limit, QObject* parent);
  State validate(QString& input, int& position) const override;

 private:
  Env& env_;
  const TypedLimit limit_;
};

}  // namespace kestrune::ui
