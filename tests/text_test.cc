#include "engine/text.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/path_syntax.h"

namespace kestrune {
namespace {

using ::testing::ElementsAreArray;

constexpr CodePage kCp932 = CodePage::kCp932;
constexpr CodePage kUtf8 = CodePage::kUtf8;
constexpr std::size_t kNone = kNoPosition;

// CP932 double-byte characters used below: 0x95 0x5C has a '\' as its second byte, 0x88 0x9F
// has a lead-range byte there, 0x82 0x60 and 0x82 0x81 are full-width 'A' and 'a'.

// UTF-8 katakana "fa-i-ru", three bytes per character.
#define UTF8_FILE "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"

// Every character start, found by stepping over whole characters from index 0.
std::vector<bool> CharacterStarts(std::string_view text, CodePage code_page) {
  std::vector<bool> starts(text.size(), false);
  for (std::size_t i = 0; i < text.size(); i += CharacterLength(text, i, code_page)) {
    starts[i] = true;
  }
  return starts;
}

TEST(CharacterLengthTest, CountsBytesOfTheCharacterAtIndex) {
  struct Case {
    CodePage code_page;
    std::string_view text;
    std::size_t index;
    std::size_t expected;
  };
  const Case cases[] = {
      {kCp932, "a", 0, 1},
      {kCp932, "\x81\x40", 0, 2},
      {kCp932, "\x9F\x40", 0, 2},
      {kCp932, "\xE0\x40", 0, 2},
      {kCp932, "\xFC\x40", 0, 2},
      {kCp932, "\x80\x40", 0, 1},
      {kCp932, "\xA0\x40", 0, 1},
      {kCp932, "\xDF\x40", 0, 1},  // half-width katakana
      {kCp932, "\xFD\x40", 0, 1},
      {kCp932, "a\x81", 1, 2},  // a lead byte counts 2 even as the last byte
      {kUtf8, "a", 0, 1},
      {kUtf8, "\xC2\x80", 0, 2},
      {kUtf8, "\xDF\xBF", 0, 2},
      {kUtf8, UTF8_FILE, 3, 3},
      {kUtf8, "\xF0\x9F\x98\x80", 0, 4},
      {kUtf8, "\xF4\x8F\xBF\xBF", 0, 4},
      {kUtf8, "\xC0\x80", 0, 1},          // never a lead
      {kUtf8, "\xC1\xBF", 0, 1},          // never a lead
      {kUtf8, "\xF5\x80\x80\x80", 0, 1},  // never a lead
      {kUtf8, "\x80", 0, 1},              // stray continuation
      {kUtf8, "\xC2\x41", 0, 1},          // continuation missing
      {kUtf8, "\xE3\x83\x41", 0, 1},      // second continuation missing
      {kUtf8, "\xE3\x83", 0, 1},          // truncated by the text's end
      {kUtf8, "\xF0\x9F\x98", 0, 1},      // truncated by the text's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " at " + std::to_string(c.index));
    EXPECT_EQ(CharacterLength(c.text, c.index, c.code_page), c.expected);
  }
}

TEST(BeginsCharacterTest, FollowsAWalkFromTheStart) {
  struct Case {
    CodePage code_page;
    std::string_view text;
    std::vector<bool> expected;
  };
  const Case cases[] = {
      {kCp932, "a\x95\x5Cz", {true, true, false, true}},
      // A lead-range byte that is a second byte does not hide the next character.
      {kCp932, "\x88\x9F\\", {true, false, true}},
      {kCp932, "\x81\x81\x81\x81\x81", {true, false, true, false, true}},
      {kUtf8,
       "a" UTF8_FILE,
       {true, true, false, false, true, false, false, true, false, false, true, false, false}},
      {kUtf8, "\xE3\x83/\x83", {true, true, true, true}},
      {kUtf8, "\x80\x80\x80\x80\x80", {true, true, true, true, true}},
      {kUtf8, "\xC2\xC2\x80", {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::vector<bool> actual;
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      actual.push_back(BeginsCharacter(c.text, i, c.code_page));
    }
    EXPECT_EQ(actual, c.expected);
    EXPECT_FALSE(BeginsCharacter(c.text, c.text.size(), c.code_page));
  }
}

// Random texts built from the bytes that matter (lead, continuation and lead-range second
// bytes, separators, quotes): BeginsCharacter and FindLastChar must agree with a plain walk.
// Each text sits in a buffer of exactly its size, so a sanitizer build also catches reads
// past the end.
TEST(BeginsCharacterTest, AgreesWithWalkOnRandomTexts) {
  const char alphabet[] = {'a',    '\\',   ':',    '/',    '"',    '.',    ' ',    '\x40',
                           '\x80', '\x81', '\x88', '\x95', '\x9F', '\xA0', '\xBF', '\xC2',
                           '\xDF', '\xE0', '\xE3', '\xEF', '\xF0', '\xF4', '\xFC', '\xFF'};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pick_length(0, 10);
  std::uniform_int_distribution<std::size_t> pick_byte(0, sizeof(alphabet) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::vector<char> buffer(pick_length(random));
    for (char& byte : buffer) byte = alphabet[pick_byte(random)];
    const std::string_view text(buffer.data(), buffer.size());
    for (CodePage code_page : {kCp932, kUtf8}) {
      SCOPED_TRACE(testing::PrintToString(std::string(text)));
      const std::vector<bool> starts = CharacterStarts(text, code_page);
      for (std::size_t i = 0; i < text.size(); ++i) {
        ASSERT_EQ(BeginsCharacter(text, i, code_page), starts[i]) << "index " << i;
      }
      for (char value : {'\\', '/', '.', '\x81', '\x80'}) {
        std::size_t expected = kNone;
        for (std::size_t i = 0; i < text.size(); ++i) {
          if (starts[i] && text[i] == value) expected = i;
        }
        ASSERT_EQ(FindLastChar(text, value, code_page), expected) << "value " << int{value};
      }
    }
  }
}

TEST(IsPathSeparatorTest, KnowsEachCodePagesSeparators) {
  EXPECT_TRUE(IsPathSeparator('\\', kCp932));
  EXPECT_TRUE(IsPathSeparator(':', kCp932));
  EXPECT_FALSE(IsPathSeparator('/', kCp932));
  // UTF-8 paths are the platform's own: '/' everywhere, '\\' too where the system says so.
  EXPECT_TRUE(IsPathSeparator('/', kUtf8));
  EXPECT_EQ(IsPathSeparator('\\', kUtf8), IsPathSeparatorByte('\\'));
  EXPECT_FALSE(IsPathSeparator(':', kUtf8));
}

TEST(FindLastCharTest, FindsLastByteThatBeginsACharacter) {
  struct Case {
    CodePage code_page;
    std::string_view text;
    char value;
    std::size_t expected;
  };
  const Case cases[] = {
      {kCp932, "", '\\', kNone},
      {kCp932, "abc", '\\', kNone},
      {kCp932, "C:\\dir\\file", '\\', 6},
      {kCp932, ".abc", '.', 0},
      {kCp932, "a.b.c", '.', 3},
      // The only '\' is the second byte of a double-byte character.
      {kCp932, "C\x95\x5Cxyz", '\\', kNone},
      {kCp932, "x\\\x95\x5Cy", '\\', 1},
      {kCp932, "\x81.", '.', kNone},
      {kCp932, "\x88\x9F\\a", '\\', 2},
      {kCp932, "a\x81", '\x81', 1},
      {kUtf8, "", '/', kNone},
      {kUtf8, "/home/user/" UTF8_FILE ".txt", '/', 10},
      {kUtf8, "/home/user/" UTF8_FILE ".txt", '.', 23},
      {kUtf8, "a/\xE3\x83", '/', 1},
      {kUtf8, "\xE3\x83", '\x83', 1},          // truncated sequence: each byte stands alone
      {kUtf8, "\xE3\x83\x95", '\x83', kNone},  // inside a whole character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " value " + std::to_string(int{c.value}));
    EXPECT_EQ(FindLastChar(c.text, c.value, c.code_page), c.expected);
  }
}

TEST(FindTextNoCaseTest, MatchesSingleBytesFoldedAndMultibyteExactly) {
  struct Case {
    CodePage code_page;
    std::string_view text;
    std::string_view pattern;
    std::size_t expected;
  };
  const Case cases[] = {
      {kCp932, "", "a", kNone},
      {kCp932, "abc", "", kNone},
      {kCp932, "C:\\Data\\MASTER.KEY\\x", "master.key", 8},
      {kCp932, "MASTER.KEY\\x", "master.key", 0},
      {kCp932, "C:\\Data\\MASTER.KEY", "Master.Key", 8},
      {kCp932, "C:\\Data\\MASTER.KE", "master.key", kNone},  // text ends mid-pattern
      {kCp932, "aab", "ab", 1},                              // walk resumes after a failure
      {kCp932, "aaab", "aab", 1},
      // Only A-Z fold: not the full-width letters, not bytes above 0x7F, not '[' and '{'.
      {kCp932, "\x82\x60", "\x82\x81", kNone},
      {kCp932, "x\xC1", "x\xE1", kNone},
      {kCp932, "[", "{", kNone},
      {kCp932, "@", "`", kNone},
      // Multibyte characters compare exactly while the single bytes around them fold.
      {kCp932, "\\X\x82\x60Z", "\\x\x82\x60z", 0},
      {kCp932, "\x82\x60\x82\x60x", "\x82\x60X", 2},
      // A match never starts inside a double-byte character.
      {kCp932, "\x95\x5Cx", "\\x", kNone},
      {kCp932, "\x95\x5C\\X", "\\x", 2},
      // A pattern that ends half-way through a text character does not match it.
      {kCp932, "a\x82\x60", "a\x82", kNone},
      // A lead byte as the last byte is compared as the one byte that is there.
      {kCp932, "ab\x81", "b\x81", 1},
      {kUtf8, "/home/user/" UTF8_FILE ".TXT", UTF8_FILE ".txt", 11},
      {kUtf8, "/Home/" UTF8_FILE "/Master.Key", "master.KEY", 19},
      {kUtf8, UTF8_FILE, "\x83\x95", kNone},
      {kUtf8, "x\xC1", "x\xE1", kNone},
      // Stray bytes of a truncated sequence are single characters.
      {kUtf8, "a\xE3\x83", "\x83", 2},
      {kUtf8, "a\xE3\x83", "\xE3\x83\x95", kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " / " + testing::PrintToString(c.pattern));
    EXPECT_EQ(FindTextNoCase(c.text, c.pattern, c.code_page), c.expected);
  }
}

TEST(FormatThousandsTest, GroupsDigitsInThrees) {
  struct Case {
    std::int64_t value;
    std::string_view expected;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {100, "100"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {100000, "100,000"},
      {1000000, "1,000,000"},
      {1234567, "1,234,567"},
      {-1, "-1"},
      {-999, "-999"},
      {-1000, "-1,000"},
      {-1234, "-1,234"},
      {INT64_MAX, "9,223,372,036,854,775,807"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatThousands(c.value), c.expected) << c.value;
  }
}

// Calls NextPathToken until it reports no component, each call starting where the last
// one stopped.
std::vector<std::string> AllTokens(std::string_view text, CodePage code_page,
                                   std::size_t limit = 1023) {
  std::vector<std::string> tokens;
  std::string component;
  std::size_t position = 0;
  while ((position = NextPathToken(text, position, &component, limit, code_page)) != kNone) {
    tokens.push_back(component);
    if (tokens.size() > 32) {
      ADD_FAILURE() << "no progress at " << position;
      break;
    }
  }
  EXPECT_EQ(component, "");
  return tokens;
}

TEST(NextPathTokenTest, SplitsPathsIntoComponents) {
  struct Case {
    CodePage code_page;
    std::string_view text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {kCp932, "", {}},
      {kCp932, "C:\\a\\b", {"C", "a", "b"}},
      {kCp932, "\\\\srv\\share\\x", {"srv", "share", "x"}},
      {kCp932, "\\\\:\\", {}},
      {kCp932, "C:\\\x95\x5C\\b", {"C", "\x95\x5C", "b"}},
      {kCp932, "\x95\x5Cz\\b", {"\x95\x5Cz", "b"}},
      {kCp932, "\x88\x9F\\b", {"\x88\x9F", "b"}},
      {kCp932, "a/b", {"a/b"}},
      {kCp932, "a\\\x81", {"a", "\x81"}},
      // Quotes are dropped and keep separators inside the component.
      {kCp932, "C:\\\"Program Files\\x:y\"\\z", {"C", "Program Files\\x:y", "z"}},
      {kCp932, "ab\"c\\d\"e\\f", {"abc\\de", "f"}},
      {kCp932, "\"a\\b", {"a\\b"}},
      // An opening quote begins the component, so the '\' ends it with nothing copied.
      {kCp932, "\"\"\\x", {}},
      {kUtf8, "/home/user/a b/" UTF8_FILE ".txt", {"home", "user", "a b", UTF8_FILE ".txt"}},
      {kUtf8, "//x//y/", {"x", "y"}},
      {kUtf8, "C:\\a\\b",
       IsPathSeparatorByte('\\') ? std::vector<std::string>{"C:", "a", "b"}
                                 : std::vector<std::string>{"C:\\a\\b"}},
      {kUtf8, "\"/a b/\"/c", {"/a b/", "c"}},
      {kUtf8, "/a\xE3\x83/b", {"a\xE3\x83", "b"}},
      {kUtf8, "/x\xE3\x83", {"x\xE3\x83"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_THAT(AllTokens(c.text, c.code_page), ElementsAreArray(c.expected));
  }
}

TEST(NextPathTokenTest, ReportsWhereItStopped) {
  std::string component = "stale";
  EXPECT_EQ(NextPathToken("\\\\ab\\c", 0, &component, 259, kCp932), 4u);
  EXPECT_EQ(component, "ab");
  EXPECT_EQ(NextPathToken("\\\\ab\\c", 4, &component, 259, kCp932), 6u);
  EXPECT_EQ(component, "c");
  EXPECT_EQ(NextPathToken("\\\\ab\\c", 6, &component, 259, kCp932), kNone);
  EXPECT_EQ(component, "");

  component = "stale";
  EXPECT_EQ(NextPathToken("\\:\\", 0, &component, 259, kCp932), kNone);
  EXPECT_EQ(component, "");
  EXPECT_EQ(NextPathToken("ab", 7, &component, 259, kCp932), kNone);
}

TEST(NextPathTokenTest, LimitStopsTheCopy) {
  std::string component;
  EXPECT_EQ(NextPathToken("\\abcdef\\g", 0, &component, 4, kCp932), 5u);
  EXPECT_EQ(component, "abcd");
  EXPECT_THAT(AllTokens("\\abcdef\\g", kCp932, 4), ElementsAreArray({"abcd", "ef", "g"}));
  EXPECT_THAT(AllTokens("/abc/d", kUtf8, 3), ElementsAreArray({"abc", "d"}));

  EXPECT_EQ(NextPathToken("abc", 0, &component, 0, kCp932), kNone);
  EXPECT_EQ(component, "");

  // A limit inside a double-byte character: the next call starts on its second byte, which
  // is not a separator there.
  EXPECT_EQ(NextPathToken("\x95\x5C\\b", 0, &component, 1, kCp932), 1u);
  EXPECT_EQ(component, "\x95");
  EXPECT_EQ(NextPathToken("\x95\x5C\\b", 1, &component, 1, kCp932), 2u);
  EXPECT_EQ(component, "\\");
  EXPECT_THAT(
      AllTokens("/" UTF8_FILE, kUtf8, 2),
      ElementsAreArray({"\xE3\x83", "\x95\xE3", "\x82\xA1", "\xE3\x82", "\xA4\xE3", "\x83\xAB"}));
}

TEST(MidToIntTest, ConvertsThePieceLikeAtoi) {
  struct Case {
    std::string_view text;
    int start;
    int count;
    int expected;
  };
  const std::string digits40(40, '9');
  const std::string minus_digits40 = "-" + digits40;
  const std::string digits32(32, '1');
  const std::string x_digits32 = "x" + digits32;
  const Case cases[] = {
      {"99991231", 1, 4, 9999},
      {"99991231", 5, 2, 12},
      {"99991231", 7, 9, 31},  // cut at the end
      {"99991231", 8, 1, 1},
      {"99991231", 9, 1, 0},  // past the end
      {"99991231", 1, 0, 0},
      {"99991231", 1, -3, 0},
      {"99991231", 1, 33, 99991231},  // cut at the end before the count is checked
      {"99991231", 0, 4, 0},
      {"99991231", -5, 4, 0},
      {"99991231", INT_MAX, 4, 0},
      {"99991231", 2, INT_MAX, 9991231},
      {"", 1, 1, 0},
      {"  -12x", 1, 6, -12},
      {"+7", 1, 2, 7},
      {" \t\n\v\f\r5", 1, 7, 5},
      {"abc", 1, 3, 0},
      {"--1", 1, 3, 0},
      {"- 1", 1, 3, 0},
      {"12 34", 1, 5, 12},
      {std::string_view("1\0002", 3), 1, 3, 1},
      {"2147483647", 1, 10, INT_MAX},
      {"-2147483648", 1, 11, INT_MIN},
      {"2147483648", 1, 10, INT_MAX},  // saturates
      {"-2147483649", 1, 11, INT_MIN},
      {digits32, 1, 32, INT_MAX},
      {x_digits32, 2, 32, INT_MAX},
      {digits40, 1, 40, 0},  // inside the text, so the count limit applies
      {digits40, 1, 41, INT_MAX},
      {minus_digits40, 1, 100, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " (" + std::to_string(c.start) + ", " +
                 std::to_string(c.count) + ")");
    EXPECT_EQ(MidToInt(c.text, c.start, c.count), c.expected);
  }
}

}  // namespace
}  // namespace kestrune
