// Text a person types into a box: its form in the encoding the box's text is kept in, and how
// the box measures it against its limit. A password box counts the bytes of the text's CP932
// form (a double-byte character counts as two) and refuses a character that has none; the path
// box counts widths (TypedWidth), so it takes any character a path may hold. Hosts apply the
// limit to typing and pasting only; text the program puts into a box itself is not cut. Safe
// from any thread; the Env must outlive the call.
#pragma once

#include <cstddef>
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

// The width of UTF-8 `text`, found from its code points alone: 1 for each ASCII character
// (U+0000-U+007F) and half-width katakana (U+FF61-U+FF9F), 2 for every other character, so
// that a double-byte character counts as two. A byte that does not begin a well-formed UTF-8
// sequence counts as one character of width 2.
std::size_t TypedWidth(std::string_view text);

// How a box measures its text.
enum class TypedMeasure {
  kCp932Bytes,  // bytes of the CP932 form; a character with no CP932 form is refused
  kWidth,       // TypedWidth; no character is refused
};

struct TypedLimit {
  TypedMeasure measure;
  std::size_t most;  // the largest measure a person may type
};

// `text`'s measure, or nothing when it holds a character the measure refuses.
std::optional<std::size_t> MeasureTypedText(Env& env, std::string_view text, TypedMeasure measure);

// Whether `text` is measured at most `limit.most`.
bool FitsTypedLimit(Env& env, std::string_view text, const TypedLimit& limit);

}  // namespace kestrune::ui
