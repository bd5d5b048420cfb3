// Text a person types into a box: its form in the encoding the box's text is kept in, and
// whether it fits the box's limit in bytes of that encoding (a double-byte CP932 character
// counts as two). Hosts apply the limit to typing and pasting only; text the program puts into
// a box itself is not cut. Safe from any thread; the Env must outlive the call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace kestrune::ui {

// UTF-8 `text` in `encoding` (e.g. "CP932"), or nothing when a character has no form there.
std::optional<std::string> EncodeTypedText(Env& env, std::string_view text,
                                           std::string_view encoding);

// Whether `text` has a form in `encoding` of at most `max_bytes` bytes.
bool FitsTypedLimit(Env& env, std::string_view text, std::string_view encoding, int max_bytes);

}  // namespace kestrune::ui
