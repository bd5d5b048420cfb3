// ByteLimitValidator: lets a box hold at most a number of bytes of its text in an encoding
// (a double-byte CP932 character counts as two) and refuses characters that encoding cannot
// hold, by the window's typed-text rule. Applies to typing and pasting, not to text the program
// puts in with setText. Thread rule: the GUI thread; the Env must outlive the validator.
#pragma once

#include <QValidator>
#include <string>

#include "platform/env.h"

namespace kestrune::ui {

class ByteLimitValidator : public QValidator {
 public:
  ByteLimitValidator(Env& env, std::string encoding, int max_bytes, QObject* parent);
  State validate(QString& input, int& position) const override;

 private:
  Env& env_;
  const std::string encoding_;
  const int max_bytes_;
};

}  // namespace kestrune::ui
