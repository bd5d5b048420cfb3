// NoticeLogic: the rules of the notice popup over a NoticeHost. One line of coloured text that
// closes by itself after its time or at the first close event (the mouse over it, a focus
// change, a click on its hidden button), but never before its text has been painted; the cancel
// command closes it at once. Thread rule: the window's thread. The popup is modal, so at most
// one shows at a time: its own `textPainted` is the only one that can be 1, and every way of
// closing puts it back to 0.
#pragma once

#include <string>
#include <string_view>

#include "ui/window/window_host.h"

namespace kestrune::ui {

inline constexpr RgbColour kNoticeRed = kRed;
inline constexpr RgbColour kNoticeBlue = kBlue;
inline constexpr unsigned kWarningDisplayMs = 2000;
inline constexpr unsigned kConfirmationDisplayMs = 1500;
// The most bytes of text a popup shows.
inline constexpr int kMaxNoticeBytes = 255;

class NoticeHost {
 public:
  virtual ~NoticeHost() = default;
  virtual void SetNoticeText(std::string_view text, RgbColour text_colour) = 0;
  virtual void StartTimer(WindowTimer timer, int milliseconds) = 0;
  virtual void StopTimer(WindowTimer timer) = 0;
  // Gives the focus to the popup's hidden button.
  virtual void FocusButton() = 0;
  // Ends the popup's modal run.
  virtual void EndNotice() = 0;
};

// The first `max_bytes` bytes of UTF-8 `text`, never splitting a character.
std::string CutToBytes(std::string_view text, int max_bytes);

class NoticeLogic {
 public:
  explicit NoticeLogic(NoticeHost& host) : host_(host) {}

  // What the next showing shows; read afresh by each OnInitDialog. A text longer than
  // kMaxNoticeBytes bytes is cut at a character boundary.
  void SetMessage(const NoticeRequest& request);
  const std::string& messageText() const { return messageText_; }
  unsigned displayTime() const { return displayTime_; }
  RgbColour textColor() const { return textColor_; }
  // 1 once the text of this popup, on screen, has been painted; back to 0 when it closes.
  int textPainted() const { return textPainted_; }

  // The popup is being shown.
  void OnInitDialog();
  // The host has drawn the text (its colour query for the text box).
  void OnTextPainted() { textPainted_ = 1; }
  // A tick of one of the popup's timers; only WindowTimer::kNotice is looked at.
  void OnTimer(WindowTimer timer);
  // The mouse over the popup, a focus change, a click on the hidden button.
  void OnCloseEvent();
  // Esc or the system close.
  void OnCancel();

 private:
  void Close();

  NoticeHost& host_;
  std::string messageText_;
  unsigned displayTime_ = 0;
  RgbColour textColor_;
  int textPainted_ = 0;
};

}  // namespace kestrune::ui
