#include "cli/terminal_display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/text_table.h"
#include "tests/support/fault_env.h"
#include "tests/support/scoped_language.h"

namespace kestrune {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// The lines a terminal would show once the output is played out: "\r" goes to the start of
// the line, ESC[1A one line up, ESC[J erases from the cursor to the end of the screen. Bytes
// stand for columns, which is enough to compare texts.
std::vector<std::string> ScreenLines(const std::string& output) {
  std::vector<std::string> lines(1);
  std::size_t row = 0;
  std::size_t column = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output.compare(i, 4, "\x1b[1A") == 0) {
      row = row > 0 ? row - 1 : 0;
      i += 3;
    } else if (output.compare(i, 3, "\x1b[J") == 0) {
      lines.resize(row + 1);
      lines[row].resize(std::min(column, lines[row].size()));
      i += 2;
    } else if (output[i] == '\r') {
      column = 0;
    } else if (output[i] == '\n') {
      if (++row == lines.size()) lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines[row];
      if (column < line.size()) {
        line[column] = output[i];
      } else {
        line.push_back(output[i]);
      }
      ++column;
    }
  }
  return lines;
}

class TerminalDisplayTest : public ::testing::Test {
 protected:
  TerminalDisplayTest() : english_(Language::kEnglish), env_(DefaultEnv()) {
    env_.UseFakeClock(TerminalDisplay::kRedrawIntervalMs);  // every call redraws
  }
  // The lines' English words; cli_test shows the Japanese ones on the real program.
  testing::ScopedLanguage english_;
  std::ostringstream err_;
  FaultEnv env_;
};

TEST_F(TerminalDisplayTest, LiveLinesShowCountNameAndBothBars) {
  TerminalDisplay display(err_, 80, env_);
  display.BeginBatch("9");
  display.ShowCurrentName("report\nfinal.txt");
  display.ShowFileCount("1,234");
  display.SetFilePosition(50);
  display.SetOverallPosition(35);
  EXPECT_THAT(ScreenLines(err_.str()),
              ::testing::ElementsAre("1,234  report?final.txt",
                                     "file [##########----------]  50%   all "
                                     "[#######-------------]  35%"));

  display.Message("kestrune-cli: x: read error");
  EXPECT_THAT(ScreenLines(err_.str()),
              ::testing::ElementsAre("kestrune-cli: x: read error", "1,234  report?final.txt",
                                     ::testing::StartsWith("file [")));

  display.Finish();
  EXPECT_THAT(err_.str(), EndsWith("\r\x1b[J"));
  EXPECT_THAT(ScreenLines(err_.str()), ::testing::ElementsAre("kestrune-cli: x: read error", ""));
}

TEST_F(TerminalDisplayTest, LinesAreCutToTheTerminalWidth) {
  TerminalDisplay display(err_, 12, env_);
  display.BeginBatch("9");
  display.ShowFileCount("7");
  display.ShowCurrentName("日本語のファイル.txt");  // two columns a character
  const std::vector<std::string> lines = ScreenLines(err_.str());
  EXPECT_EQ(lines[0], "7  日本語の");
  EXPECT_EQ(lines[1], "file [-----");
}

TEST_F(TerminalDisplayTest, ScanShowsTheFilesFound) {
  TerminalDisplay display(err_, 80, env_);
  display.BeginScan();
  display.ShowFileCount("12,345");
  EXPECT_EQ(ScreenLines(err_.str())[0], "Scanning: 12,345 files");
}

TEST_F(TerminalDisplayTest, PlainLinesOffATerminal) {
  TerminalDisplay display(err_, 0, env_);
  display.BeginBatch("9");
  for (int position : {0, 14, 28, 33, 42, 100, 0}) {
    display.ShowFileCount("9");
    display.ShowCurrentName("name");
    display.SetFilePosition(position);
    display.SetOverallPosition(position);
  }
  display.messages() << "first message\n"
                     << "second" << std::flush;
  display.messages() << " part\n";
  display.Finish();
  EXPECT_EQ(err_.str(),
            "kestrune-cli: 14% done\nkestrune-cli: 28% done\nkestrune-cli: 33% done\n"
            "kestrune-cli: 42% done\n"
            "kestrune-cli: 100% done\nfirst message\nsecond part\n");
  EXPECT_THAT(err_.str(), Not(HasSubstr("\x1b")));
}

// What every line the command line writes does to a name it did not make: each control
// character and each bidirectional control becomes one '?', everything else stays byte for
// byte (bytes that are no UTF-8 among it, but C1's).
TEST(WithoutControlCharactersTest, ControlsAndDirectionChangesAreShownAsQuestionMarks) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"日本語の名前.txt", "日本語の名前.txt"},
      {"a\x1b[2K\rb\tc\x7f", "a?[2K?b?c?"},
      {"C1 in UTF-8: \xC2\x80 \xC2\x9B", "C1 in UTF-8: ? ?"},
      {"lone C1: \x80 \x9B \x9F", "lone C1: ? ? ?"},
      {"other lone bytes: \xA0 \xFF, cut \xE2\x80", "other lone bytes: \xA0 \xFF, cut \xE2?"},
      {"no-break space \xC2\xA0 stays", "no-break space \xC2\xA0 stays"},
      // U+202E RIGHT-TO-LEFT OVERRIDE: "evil\u202Etxt.exe" would show as "evilexe.txt".
      {"evil\xE2\x80\xAEtxt.exe", "evil?txt.exe"},
      // U+202A-U+202D, U+2066-U+2069, U+200E, U+200F, U+061C.
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "????"},
      {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "????"},
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "???"},
      // Their neighbours are no controls: U+2029, U+202F, U+2065, U+206A, U+200D, U+061B.
      {"\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xE2\x80\x8D\xD8\x9B",
       "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xE2\x80\x8D\xD8\x9B"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutControlCharacters(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace kestrune
