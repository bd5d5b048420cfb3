/*
 * Shows progress and messages on one output stream, either as two lines redrawn in place or as
 * plain lines. On a terminal the setters store their value and then call Redraw, which may skip
 * drawing, so a skipped value appears with the next redraw. After each draw the cursor rests at
 * the start of the first live line, and Erase depends on that. Bytes written to the message stream
 * collect in LineBuffer until a newline passes them to Message.
 */
#include "cli/terminal_display.h"

#include <algorithm>

#include "cli/cli.h"
#include "cli/text_table.h"
#include "engine/text.h"
#include "texts/text_catalogue.h"

namespace kestrune {
namespace {

// Clears from the cursor to the end of the screen.
constexpr char kEraseDown[] = "\r\x1b[J";
// Back to the start of the line above.
constexpr char kLineUp[] = "\x1b[1A\r";

std::string Bar(int position) {
  // Integer division rounds down: 37 gives 37 * 20 / 100 = 7 '#' and 13 '-'. The number is later
  // padded to three characters, so the bar keeps its width from 0 to 100.
  const int filled = std::clamp(position, 0, 100) * TerminalDisplay::kBarWidth / 100;
  std::string bar = "[";
  bar.append(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(TerminalDisplay::kBarWidth - filled), '-');
  bar += "] ";
  std::string percent = std::to_string(position);
  bar.append(3 - std::min<std::size_t>(3, percent.size()), ' ');
  return bar + percent + "%";
}

}  // namespace

TerminalDisplay::TerminalDisplay(std::ostream& err, int columns, Env& env)
    : err_(err), columns_(columns), env_(env) {}

TerminalDisplay::~TerminalDisplay() { Finish(); }

void TerminalDisplay::BeginScan() {
  scanning_ = true;
  count_.clear();
  name_.clear();
}

void TerminalDisplay::BeginBatch(std::string_view count) {
  scanning_ = false;
  count_ = count;
  name_.clear();
  last_plain_tenth_ = 0;
}

void TerminalDisplay::Message(std::string_view line) {
  Erase();
  err_ << WithoutControlCharacters(line) << '\n';
  Redraw(true);
}

void TerminalDisplay::Finish() {
  Erase();
  // With both texts empty, a later Message does not bring the live lines back.
  count_.clear();
  name_.clear();
  err_ << std::flush;
}

void TerminalDisplay::ShowFileCount(std::string_view text) {
  count_ = text;
  Redraw(false);
}

void TerminalDisplay::ShowCurrentName(std::string_view text) {
  name_ = text;
  Redraw(false);
}

void TerminalDisplay::SetFilePosition(int position) {
  file_position_ = position;
  Redraw(false);
}

void TerminalDisplay::SetOverallPosition(int position) {
  overall_position_ = position;
  if (!live()) {
    // Plain lines: one at each tenth the overall bar reaches; its reset to 0 says nothing.
    if (position / 10 > last_plain_tenth_) {
      // One line covers a jump over several tenths: from 10 to 35 only 35 is printed, and the next
      // line comes at 40 or above.
      last_plain_tenth_ = position / 10;
      err_ << kCliName << ": "
           << FormatText(TextId::kPercentDoneLine, {{"percent", std::to_string(position)}}) << '\n'
           << std::flush;
    }
    return;
  }
  Redraw(false);
}

void TerminalDisplay::Redraw(bool now) {
  if (!live() || (count_.empty() && name_.empty() && !drawn_)) return;
  const std::int64_t clock = env_.MonotonicMilliseconds();
  if (!now && drawn_ && clock - drawn_at_ < kRedrawIntervalMs) return;
  std::string first;
  if (scanning_) {
    first = FormatText(TextId::kScanningLine, {{"count", count_}});
  } else {
    first = count_ + "  " + name_;
  }
  std::string second;
  if (!scanning_) {
    second = std::string(Text(TextId::kFileBarLabel)) + Bar(file_position_) +
             std::string(Text(TextId::kAllBarLabel)) + Bar(overall_position_);
  }
  Erase();
  // The second line is written even when empty, because kLineUp moves up exactly one row. Text
  // wrapping onto another row would leave the cursor in the wrong place, hence Fit.
  err_ << Fit(first) << '\n' << Fit(second) << kLineUp << std::flush;
  drawn_ = true;
  drawn_at_ = clock;
}

void TerminalDisplay::Erase() {
  if (!drawn_) return;
  err_ << kEraseDown;
  drawn_ = false;
}

// The text with control characters shown as '?', cut to fit in one line of the terminal. A
// character of three or more bytes is taken to fill two columns (CJK).
std::string TerminalDisplay::Fit(std::string_view text) const {
  const std::string shown = WithoutControlCharacters(text);
  std::string fitted;
  int used = 0;
  for (std::size_t i = 0; i < shown.size();) {
    const std::size_t length = CharacterLength(shown, i, CodePage::kUtf8);
    const int width = length >= 3 ? 2 : 1;
    // The last column stays free: at 80 columns at most 79 are used, so a two-column character no
    // longer fits once 78 are taken.
    if (used + width > columns_ - 1) break;
    fitted.append(shown, i, length);
    used += width;
    i += length;
  }
  return fitted;
}

// No put area is set, so each byte arrives here. An unfinished line stays in line_, even on a
// flush, until its newline comes.
TerminalDisplay::LineBuffer::int_type TerminalDisplay::LineBuffer::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  const char c = traits_type::to_char_type(byte);
  if (c == '\n') {
    display_.Message(line_);
    line_.clear();
  } else {
    line_.push_back(c);
  }
  return byte;
}

}  // namespace kestrune
