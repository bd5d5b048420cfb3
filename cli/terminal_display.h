// TerminalDisplay: the worker's four displays on standard error. On a terminal it keeps two
// live lines (the file count and the current base name; the per-file and overall bars),
// redrawn at most every kRedrawIntervalMs; elsewhere it writes plain lines (the overall bar
// at each tenth). Messages go between, without breaking the live lines.
// Thread rule: one thread at a time (the worker during a run, the main thread otherwise).
// The stream and the Env must outlive the display.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "batch/worker_context.h"
#include "platform/env.h"

namespace kestrune {

class TerminalDisplay : public WorkerContext {
 public:
  static constexpr std::int64_t kRedrawIntervalMs = 50;
  static constexpr int kBarWidth = 20;

  // `columns` > 0: live lines on a terminal that wide; 0: plain lines.
  TerminalDisplay(std::ostream& err, int columns, Env& env);
  ~TerminalDisplay() override;

  // What the count means until the next call: files found, or files still to convert
  // (starting from `count`, the number of files in the run).
  void BeginScan();
  void BeginBatch(std::string_view count);
  // Writes one line of text (no line ending) above the live lines.
  void Message(std::string_view line);
  // A stream whose every complete line becomes a Message (for the output writer's messages).
  std::ostream& messages() { return messages_; }
  // Takes the live lines away; the next display call draws them again.
  void Finish();

  void ShowFileCount(std::string_view text) override;
  void ShowCurrentName(std::string_view text) override;
  void SetFilePosition(int position) override;
  void SetOverallPosition(int position) override;

 private:
  class LineBuffer : public std::streambuf {
   public:
    explicit LineBuffer(TerminalDisplay& display) : display_(display) {}

   protected:
    int_type overflow(int_type byte) override;

   private:
    TerminalDisplay& display_;
    std::string line_;
  };

  bool live() const { return columns_ > 0; }
  void Redraw(bool now);
  void Erase();
  std::string Fit(std::string_view text) const;

  std::ostream& err_;
  const int columns_;
  Env& env_;
  LineBuffer line_buffer_{*this};
  std::ostream messages_{&line_buffer_};

  bool scanning_ = false;
  std::string count_;
  std::string name_;
  int file_position_ = 0;
  int overall_position_ = 0;
  int last_plain_tenth_ = 0;
  bool drawn_ = false;  // the live lines are on the screen
  std::int64_t drawn_at_ = 0;
};

}  // namespace kestrune
