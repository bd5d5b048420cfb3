// ByteLimitValidator: lets a box hold at most a number of bytes of its text in an encoding
// (a double-byte CP932 character counts as two) and refuses characters that encoding cannot
// hold. Applies to typing and pasting, not to text the program puts in with setText.
// Thread rule: the GUI thread; the Env must outlive the validator.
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

// The text in `encoding` (e.g. "CP932"), or nothing when a character has no form there.
std::optional<std::string> EncodeText(Env& env, const QString& text, std::string_view encoding);

}  // namespace kestrune::ui
