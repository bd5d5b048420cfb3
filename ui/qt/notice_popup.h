// StaticMessage: the Qt host of the notice popup, a small borderless modal window with one line
// of coloured text over its opener. It reports its paint, timer and close events to the
// NoticeLogic it owns, which decides when it closes.
// Thread rule: the GUI thread only; at most one popup shows at a time.
#pragma once

#include <QString>

#include "ui/qt/dialog_framework.h"
#include "ui/window/notice_logic.h"

class QLineEdit;
class QPushButton;

namespace kestrune::ui {

class StaticMessage : public Dialog, private NoticeHost {
  Q_OBJECT

 public:
  explicit StaticMessage(QWidget* opener);

  // What the next showing shows; read afresh by each DoModal. A text longer than
  // kMaxNoticeBytes bytes (UTF-8) is cut at a character boundary.
  void SetMessage(const NoticeRequest& request) { logic_.SetMessage(request); }
  void SetMessage(const QString& text, unsigned display_time_ms, RgbColour text_colour) {
    SetMessage({text.toUtf8().toStdString(), display_time_ms, text_colour});
  }
  // Shows the popup and returns when it has closed.
  void DoModal();
  // The cancel command (Esc, the system close): closes at once.
  void reject() override { logic_.OnCancel(); }

  QString messageText() const { return QString::fromStdString(logic_.messageText()); }
  // 1 once this popup's text, on screen, has been painted; 0 again when it closes.
  int textPainted() const { return logic_.textPainted(); }

 protected:
  void OnTimer(int id) override { logic_.OnTimer(static_cast<WindowTimer>(id)); }
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // NoticeHost
  void SetNoticeText(std::string_view text, RgbColour text_colour) override;
  void StartTimer(WindowTimer timer, int milliseconds) override {
    Dialog::StartTimer(static_cast<int>(timer), milliseconds);
  }
  void StopTimer(WindowTimer timer) override { Dialog::StopTimer(static_cast<int>(timer)); }
  void FocusButton() override;
  void EndNotice() override { done(QDialog::Rejected); }

  QLineEdit* text_box_;
  QPushButton* focus_button_;
  NoticeLogic logic_{*this};
};

}  // namespace kestrune::ui
