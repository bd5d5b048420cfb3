#include "ui/qt/notice_popup.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include "ui/control_ids.h"
#include "ui/window/window_colours.h"

namespace kestrune::ui {

StaticMessage::StaticMessage(QWidget* opener) : Dialog(opener, kNoticeLayout) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  // Movement over the popup's margin reaches the popup; movement over the text box is taken
  // by the box itself, so only the margin closes the popup.
  setMouseTracking(true);
  text_box_ = ControlAs<QLineEdit>(NoticeId::kText);
  text_box_->setMouseTracking(true);
  focus_button_ = ControlAs<QPushButton>(NoticeId::kFocusButton);
  // Enter presses the focused button, which closes the popup.
  focus_button_->setAutoDefault(true);
  text_box_->installEventFilter(this);
  focus_button_->installEventFilter(this);
  connect(focus_button_, &QPushButton::clicked, this, [this] { logic_.OnCloseEvent(); });
  SetDialogBackground(
      QColorOf(NoticeColour(NoticeId::kFocusButton, ColourQuery::kDialog, {}).brush));
  SetColours(NoticeId::kFocusButton, NoticeColour(NoticeId::kFocusButton, ColourQuery::kOther, {}));
}

void StaticMessage::DoModal() {
  logic_.OnInitDialog();
  exec();
}

void StaticMessage::SetNoticeText(std::string_view text, RgbColour text_colour) {
  text_box_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  SetColours(NoticeId::kText, NoticeColour(NoticeId::kText, ColourQuery::kStatic, text_colour));
}

void StaticMessage::FocusButton() { focus_button_->setFocus(); }

bool StaticMessage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_box_ && event->type() == QEvent::Paint && isVisible()) {
    logic_.OnTextPainted();  // the text is drawn by this very paint
  } else if (event->type() == QEvent::FocusOut) {
    logic_.OnCloseEvent();
  }
  return Dialog::eventFilter(watched, event);
}

bool StaticMessage::event(QEvent* event) {
  if (event->type() == QEvent::Leave) logic_.OnCloseEvent();  // the mouse left the popup
  return Dialog::event(event);
}

void StaticMessage::mouseMoveEvent(QMouseEvent* event) {
  logic_.OnCloseEvent();
  Dialog::mouseMoveEvent(event);
}

}  // namespace kestrune::ui
