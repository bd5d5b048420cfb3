// NoticeLogic: the rules of the notice popup over a NoticeHost. One line of coloured text that
// closes by itself after its time or at the first close event (the mouse over it, a focus
// change, a click on its hidden button), but never before its text has been painted; the cancel
// command closes it at once. Thread rule: the window's thread; at most one popup shows at a
// time, so the shared `textPainted` always belongs to the one on screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/window/window_host.h"

namespace kestrune::ui {

inline constexpr int kNoticeTimer = 999;
inline constexpr std::uint32_t kNoticeRed = 0x0000FF;   // COLORREF
inline constexpr std::uint32_t kNoticeBlue = 0xFF0000;  // COLORREF
inline constexpr unsigned kWarningDisplayMs = 2000;
inline constexpr unsigned kConfirmationDisplayMs = 1500;
// The most bytes of text a popup shows.
inline constexpr int kMaxNoticeBytes = 255;

class NoticeHost {
 public:
  virtual ~NoticeHost() = default;
  virtual void SetNoticeText(std::string_view text, std::uint32_t text_colorref) = 0;
  virtual void StartTimer(int id, int milliseconds) = 0;
  virtual void StopTimer(int id) = 0;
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
  std::uint32_t textColor() const { return textColor_; }

  // The popup is being shown.
  void OnInitDialog();
  // The host has drawn the text (its colour query for the text box).
  void OnTextPainted() { textPainted = 1; }
  void OnTimer(int id);
  // The mouse over the popup, a focus change, a click on the hidden button.
  void OnCloseEvent();
  // Esc or the system close.
  void OnCancel();

  // Shared by every popup: 1 once the text of the popup on screen has been painted.
  static int textPainted;

 private:
  void Close();

  NoticeHost& host_;
  std::string messageText_;
  unsigned displayTime_ = 0;
  std::uint32_t textColor_ = 0;
};

}  // namespace kestrune::ui
