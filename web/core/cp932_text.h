// Text in CP932 for the offline page, whose browser has no CP932 encoder: a table generated at
// build time from the system's iconv (web/generate_cp932_table.py), so a typed text gives the
// page the same bytes it gives the Linux programs, with the same refusals and the same
// wave-dash family mapping. Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrune {

// Converts UTF-8 `text` to CP932 into *cp932. False, with *cp932 left empty, when the text is
// not well-formed UTF-8 or a character has no CP932 form.
[[nodiscard]] bool EncodeCp932(std::string_view text, std::string* cp932);

}  // namespace kestrune
