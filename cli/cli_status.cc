#include "cli/cli_status.h"

namespace kestrune {

CliStatus CliStatus::Then(TextId more) && {
  then_ = more;
  return std::move(*this);
}

CliStatus CliStatus::Because(std::string reason) && {
  reason_ = std::move(reason);
  return std::move(*this);
}

std::string CliStatus::Words() const {
  if (!text_) return "";
  std::vector<TextValue> values;
  values.reserve(values_.size());
  for (const Value& value : values_) values.push_back({value.name, value.value});
  std::string words = FillPlaceholders(Text(*text_), values);
  if (then_) words += Text(*then_);
  if (!reason_.empty()) words += ": " + reason_;
  return words;
}

}  // namespace kestrune
