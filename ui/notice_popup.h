// StaticMessage: the notice popup. One line of coloured text in a small borderless modal
// window over its opener; it closes by itself after `displayTime` or at the first close event
// (mouse over it, a focus change, a click on its hidden button), but never before its text
// has been painted. Thread rule: the GUI thread only; at most one popup shows at a time.
#pragma once

#include <QString>
#include <cstdint>

#include "ui/dialog_framework.h"

class QLineEdit;
class QPushButton;

namespace kestrune::ui {

inline constexpr int kNoticeTimer = 999;
inline constexpr std::uint32_t kNoticeRed = 0x0000FF;   // COLORREF
inline constexpr std::uint32_t kNoticeBlue = 0xFF0000;  // COLORREF
inline constexpr unsigned kWarningDisplayMs = 2000;
inline constexpr unsigned kConfirmationDisplayMs = 1500;
// The most bytes of text a popup shows.
inline constexpr int kMaxNoticeBytes = 255;

class StaticMessage : public Dialog {
  Q_OBJECT

 public:
  explicit StaticMessage(QWidget* opener);

  // What the next showing shows; read afresh by each DoModal. A text longer than
  // kMaxNoticeBytes bytes (UTF-8) is cut at a character boundary.
  void SetMessage(const QString& text, unsigned display_time_ms, std::uint32_t text_colorref);
  // Shows the popup and returns when it has closed.
  void DoModal();
  // The cancel command (Esc, the system close): closes at once.
  void reject() override;

  QString messageText() const { return messageText_; }
  // Shared by every popup: 1 once the text of the popup on screen has been painted.
  static int textPainted;

 protected:
  void OnTimer(int id) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void OnInitDialog();
  void OnCloseEvent();
  void Close();

  QLineEdit* text_box_;
  QPushButton* focus_button_;
  QString messageText_;
  unsigned displayTime_ = 0;
  std::uint32_t textColor_ = 0;
};

}  // namespace kestrune::ui
