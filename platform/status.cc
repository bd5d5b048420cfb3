/*
 * Builds failure messages as call text, a colon and the reason, and remembers where the reason
 * starts, so that On can replace the call text without parsing the message.
 */
#include "platform/status.h"

namespace kestrune {
namespace {

// "<operation> <path>" or "<operation> <from> -> <to>": what comes before a call's reason.
std::string CallText(std::string_view operation, std::string_view from, std::string_view to) {
  std::string text(operation);
  text += ' ';
  text += from;
  if (!to.empty()) {
    text += " -> ";
    text += to;
  }
  return text;
}

}  // namespace

Status Status::OnPath(Code code, std::string_view operation, std::string_view path,
                      std::string_view reason) {
  // The empty second name makes CallText leave out the arrow.
  return OnPaths(code, operation, path, {}, reason);
}

Status Status::OnPaths(Code code, std::string_view operation, std::string_view from,
                       std::string_view to, std::string_view reason) {
  std::string message = CallText(operation, from, to) + ": ";
  // Taken before the reason is appended: after "open a: " it is 8, where reason() later cuts.
  const std::size_t reason_offset = message.size();
  message += reason;
  Status status(code, std::move(message));
  status.reason_offset_ = reason_offset;
  return status;
}

Status Status::On(std::string_view operation, std::string_view path) const {
  return On(operation, path, {});
}

Status Status::On(std::string_view operation, std::string_view from, std::string_view to) const {
  if (ok()) return *this;
  // A Status from Error has offset 0, so its whole message becomes the reason; one from OnPaths
  // drops its old call text.
  return OnPaths(code_, operation, from, to, std::string_view(message_).substr(reason_offset_));
}

Status::Code CodeOfSystemError(unsigned long number, std::span<const SystemErrorCode> table) {
  for (const SystemErrorCode& known : table) {
    if (known.number == number) return known.code;
  }
  return Status::Code::kOther;
}

}  // namespace kestrune
