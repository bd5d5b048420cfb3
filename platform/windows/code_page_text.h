// Text between the encodings the core names ("UTF-8" and "CP932", with the other spellings of
// them iconv accepts), through UTF-16, refusing malformed input and characters the target
// cannot hold (never a look-alike or a default character). Every intermediate copy is wiped:
// the text may be a password. Safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace kestrune {

[[nodiscard]] Status ConvertCodePageText(std::string_view from_encoding,
                                         std::string_view to_encoding, std::string_view text,
                                         std::string* converted);

}  // namespace kestrune
