// The multibyte text helpers and the .psw naming rules on arbitrary bytes under both code
// pages: never a crash, never a position outside the text, never a character cut in two.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/psw_format.h"
#include "engine/text.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace kestrune;
using fuzzing::Check;

// Holds the helpers to promises that need no second implementation: bounds, and agreement with
// BeginsCharacter.
void CheckCodePage(std::string_view text, std::string_view pattern, CodePage code_page) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t length = CharacterLength(text, i, code_page);
    Check(length >= 1 && length <= 4, "a character is 1 to 4 bytes");
    // CP932 is exempt, as a lead byte counts 2 even at the end: for the single byte 0x83, i +
    // length is 2 in a text of size 1.
    if (code_page == CodePage::kUtf8) Check(i + length <= text.size(), "never past the end");
  }
  // The backslash is also a possible second byte of a CP932 character, where FindLastChar must not
  // report it.
  for (char value : {'/', '\\', ':', '.'}) {
    const std::size_t last = FindLastChar(text, value, code_page);
    if (last != kNoPosition) {
      Check(last < text.size() && text[last] == value, "FindLastChar points at the byte");
      Check(BeginsCharacter(text, last, code_page), "FindLastChar finds a character's start");
    }
  }
  const std::size_t found = FindTextNoCase(text, pattern, code_page);
  if (found != kNoPosition) {
    Check(found < text.size(), "a match starts inside the text");
    Check(BeginsCharacter(text, found, code_page), "a match starts at a character");
  }
  std::string component;
  std::size_t position = 0;
  // The step cap bounds the time spent on one long input.
  for (int steps = 0; position != kNoPosition && position < text.size() && steps <= 2048; ++steps) {
    const std::size_t next = NextPathToken(text, position, &component, 1023, code_page);
    Check(component.size() <= 1023, "a component keeps within its limit");
    if (next == kNoPosition) break;
    Check(next <= text.size(), "the walk stops inside the text");
    // A walk that stops where it began would repeat forever, so it is pushed on by one byte. This
    // may reach text.size(), which ends the loop.
    position = next == position ? next + 1 : next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  // The first byte splits the input into a text and a pattern.
  const std::size_t split = size == 0 ? 0 : std::min<std::size_t>(data[0], size - 1) + 1;
  // With six bytes and a first byte of 2, split is 3: bytes 1 and 2 are the pattern, bytes 3 to 5
  // the text. A first byte of 200 is cut to 5, so split is 6 and the text is empty. Empty input
  // gives split 0 and two empty views.
  const std::string_view text = all.substr(split);
  const std::string_view pattern = all.substr(size == 0 ? 0 : 1, split == 0 ? 0 : split - 1);
  CheckCodePage(text, pattern, CodePage::kCp932);
  CheckCodePage(text, pattern, CodePage::kUtf8);

  const std::string restored = RestoredPathFor(text);
  Check(restored.size() <= text.size(), "a restored name is never longer");
  // An empty text has no name to protect, so it is left out.
  if (!text.empty()) Check(IsProtectedPath(ProtectedPathFor(text)), "NAME.psw is a protected name");
  const std::string_view base = PathBaseName(text);
  Check(base.size() <= text.size() && text.ends_with(base), "the base name ends the path");
  (void)MidToInt(text, size > 1 ? data[1] : 1, size > 2 ? data[2] % 40 : 0);
  return 0;
}
