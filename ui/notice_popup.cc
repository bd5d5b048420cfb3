/*
 * Shows one line of text in a frameless modal popup and decides when it may go away. SetMessage
 * stores what to show, DoModal puts it into the controls and runs the modal loop, and timer, mouse
 * and focus events then ask to close. The static textPainted joins these paths: the event filter
 * sets it to 1 when the text box is painted, requests are ignored until then, and both ways of
 * closing set it back to 0 for the next popup.
 */
#include "ui/notice_popup.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include "ui/control_ids.h"

namespace kestrune::ui {
namespace {

constexpr std::uint32_t kWhiteBrush = 0xFFFFFF;
constexpr std::uint32_t kGreyBrush = 0x969696;
constexpr int kRecheckMs = 10;

// The first `max_bytes` bytes of the text's UTF-8 form, never splitting a character.
QString CutToBytes(const QString& text, int max_bytes) {
  QString cut;
  int bytes = 0;
  for (int i = 0; i < text.size();) {
    // A surrogate pair is two QChars but one character, so both halves are measured and copied
    // together. With a limit of 255, 85 kana of three bytes fit exactly; the 86th would make 258
    // and ends the loop.
    const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, length);
    bytes += character.toUtf8().size();
    if (bytes > max_bytes) break;
    cut += character;
    i += length;
  }
  return cut;
}

}  // namespace

int StaticMessage::textPainted = 0;

StaticMessage::StaticMessage(QWidget* opener) : Dialog(opener, DialogFont(8), 208, 21) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  // Movement over the popup's margin reaches the popup; movement over the text box is taken
  // by the box itself, so only the margin closes the popup.
  setMouseTracking(true);
  text_box_ = AddControl(NoticeId::kText, "noticeText", new QLineEdit(this), 4, 4, 198, 13);
  text_box_->setMouseTracking(true);
  text_box_->setReadOnly(true);
  text_box_->setAlignment(Qt::AlignCenter);
  focus_button_ = AddControl(NoticeId::kFocusButton, "noticeFocus",
                             new QPushButton("Button1", this), 204, 4, 0, 13);
  text_box_->installEventFilter(this);
  focus_button_->installEventFilter(this);
  connect(focus_button_, &QPushButton::clicked, this, [this] { OnCloseEvent(); });
  SetDialogBackground(FromColorRef(kGreyBrush));
  SetColours(NoticeId::kFocusButton, {std::nullopt, FromColorRef(kGreyBrush)});
}

void StaticMessage::SetMessage(const QString& text, unsigned display_time_ms,
                               std::uint32_t text_colorref) {
  messageText_ = CutToBytes(text, kMaxNoticeBytes);
  displayTime_ = display_time_ms;
  textColor_ = text_colorref;
}

void StaticMessage::DoModal() {
  OnInitDialog();
  exec();
}

void StaticMessage::OnInitDialog() {
  text_box_->setText(messageText_);
  SetColours(NoticeId::kText, {FromColorRef(textColor_), FromColorRef(kWhiteBrush)});
  // A display time of 0 starts no timer, so the popup then stays until an event closes it.
  if (displayTime_ != 0) StartTimer(kNoticeTimer, static_cast<int>(displayTime_));
  focus_button_->setFocus();
}

void StaticMessage::OnTimer(int id) {
  if (id != kNoticeTimer) return;
  if (textPainted == 1) {
    Close();
  } else {
    // The time ran out before the first paint, so look again every 10 ms.
    StartTimer(kNoticeTimer, kRecheckMs);
  }
}

void StaticMessage::OnCloseEvent() {
  if (textPainted == 1) Close();
}

void StaticMessage::Close() {
  // Cleared before done() hides the popup: a focus or leave event caused by the hiding then finds
  // 0 and does not close a second time.
  textPainted = 0;
  StopTimer(kNoticeTimer);
  done(QDialog::Rejected);
}

void StaticMessage::reject() {
  // Unlike OnCloseEvent this does not wait for the paint, but the flag must still be cleared or
  // the next popup would count as painted from the start.
  textPainted = 0;
  StopTimer(kNoticeTimer);
  QDialog::reject();
}

bool StaticMessage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_box_ && event->type() == QEvent::Paint && isVisible()) {
    textPainted = 1;  // the text is drawn by this very paint
  } else if (event->type() == QEvent::FocusOut) {
    OnCloseEvent();
  }
  return Dialog::eventFilter(watched, event);
}

bool StaticMessage::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Leave:  // the mouse left the popup
      OnCloseEvent();
      break;
    default:
      break;
  }
  return Dialog::event(event);
}

void StaticMessage::mouseMoveEvent(QMouseEvent* event) {
  OnCloseEvent();
  Dialog::mouseMoveEvent(event);
}

}  // namespace kestrune::ui
