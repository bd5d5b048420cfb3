// CliStatus: whether a step of the command line may go on, and when not, why: a catalogue row,
// the values of its placeholders, and the system's reason where a failure of the system caused
// it. Worded (in the process's language) only when said, so callers and tests compare the row,
// never the words. Owns copies of its values; cheap when ok.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "texts/text_catalogue.h"

namespace kestrune {

class [[nodiscard]] CliStatus {
 public:
  // A placeholder's name and its value, copied.
  struct Value {
    std::string name;
    std::string value;
  };

  // Ok: go on.
  CliStatus() = default;
  static CliStatus Ok() { return {}; }
  // Refused for the reason `text` says, its placeholders filled from `values`.
  explicit CliStatus(TextId text, std::vector<Value> values = {})
      : text_(text), values_(std::move(values)) {}

  // The same refusal with `more`'s text said right after the first row's.
  CliStatus Then(TextId more) &&;
  // The same refusal with ": " and the system's reason after its words (none when empty).
  CliStatus Because(std::string reason) &&;

  bool ok() const { return !text_; }
  // The row that says why; nullopt when ok.
  std::optional<TextId> text() const { return text_; }
  const std::vector<Value> &values() const { return values_; }

  // The words in the process's language; empty when ok.
  std::string Words() const;

 private:
  std::optional<TextId> text_;
  std::vector<Value> values_;
  std::optional<TextId> then_;
  std::string reason_;
};

}  // namespace kestrune
