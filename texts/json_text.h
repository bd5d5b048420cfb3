// JSON text for the command line's machine-readable output: strings quoted and escaped so that
// any bytes (file names are not always UTF-8) give valid JSON. Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestrune {

// `bytes` as a JSON string with its quotes. '"' and '\' are escaped, control characters
// (U+0000 to U+001F and U+007F) written as \n, \t, ... or \u00XX, and every byte that is not
// part of a well-formed UTF-8 character (overlong forms and surrogates included) replaced by
// U+FFFD, written \ufffd. Everything else is copied as it is.
std::string JsonString(std::string_view bytes);

}  // namespace kestrune
