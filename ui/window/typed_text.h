// Text a person types into a box: its form in the encoding the box's text is kept in, and
// whether it fits the box's limit in bytes of that encoding (a double-byte CP932 character
// counts as two). Hosts apply the limit to typing and pasting only; text the program puts into
// a box itself is not cut. Safe from any thread; the Env must outlive the call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "platform/secure_wipe.h"

namespace kestrune::ui {

// UTF-8 `text` in `encoding` (e.g. "CP932"), or nothing when a character has no form there.
// Typed text may be a password: it comes back as a SecretText, and no other copy is left.
std::optional<SecretText> EncodeTypedText(Env& env, std::string_view text,
                                          std::string_view encoding);

// Whether `text` has a form in `encoding` of at most `max_bytes` bytes.
bool FitsTypedLimit(Env& env, std::string_view text, std::string_view encoding, int max_bytes);

}  // namespace kestrune::ui
