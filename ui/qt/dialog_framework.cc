/*
 * Turns a dialog layout into Qt widgets and lets window classes address them by id. The Dialog
 * constructor converts the layout's units to pixels, has NewControl make a widget for each entry,
 * and records the numbered ones in controls_, where the later calls look them up; showing,
 * enabling or colouring an unknown id does nothing. Timers live in timers_ under the caller's ids,
 * and timerEvent translates Qt's timer ids back to these for OnTimer. Message boxes take a
 * separate path through one presenter pointer.
 */
#include "ui/qt/dialog_framework.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>

#include "platform/secure_wipe.h"
#include "texts/text_catalogue.h"
#include "ui/qt/deadline_picker.h"

namespace kestrune::ui {
namespace {

// Not owned. MessageBoxOk reads it at each call, so a replacement counts from the next box on.
MessagePresenter* message_presenter = nullptr;

class RealMessageBoxes final : public MessagePresenter {
 public:
  void ShowMessage(QWidget* owner, const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kMessageCaption), text,
                    QMessageBox::Ok, owner);
    box.exec();
  }
};

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A control's caption in the process's language.
QString Caption(const DialogControl& control) { return Utf8(DisplayedCaption(control.caption)); }

// True only when all of `bits` are set: style 1 does not have bits 3.
bool Has(std::uint32_t style, std::uint32_t bits) { return (style & bits) == bits; }

QWidget* NewButton(const DialogControl& control, QWidget* parent) {
  using namespace dialog_style;
  switch (control.style & kBsTypeMask) {
    case kBsGroupBox:
      return new QGroupBox(Caption(control), parent);
    case kBsAutoCheckBox:
      if (Has(control.style, kBsPushLike)) {
        // A push-like check box is a QPushButton here, so ControlAs<QCheckBox> gives null for it.
        auto* box = new QPushButton(Caption(control), parent);
        box->setCheckable(true);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then toggle
        // this one.
        box->setAutoDefault(false);
        return box;
      }
      return new QCheckBox(Caption(control), parent);
    default: {
      // A push button. Only the default one takes Enter for itself (a dialog that wants
      // another to, says so).
      auto* button = new QPushButton(Caption(control), parent);
      if ((control.style & kBsTypeMask) == kBsDefPushButton) {
        button->setDefault(true);
      } else {
        button->setAutoDefault(false);
      }
      return button;
    }
  }
}

QWidget* NewEdit(const DialogControl& control, QWidget* parent) {
  using namespace dialog_style;
  auto* edit = new QLineEdit(Caption(control), parent);
  if (Has(control.style, kEsReadOnly)) edit->setReadOnly(true);
  if (Has(control.style, kEsCenter)) edit->setAlignment(Qt::AlignCenter);
  if (Has(control.style, kEsPassword)) edit->setEchoMode(QLineEdit::Password);
  // Either style alone is enough to keep the frame.
  if (!Has(control.style, kWsBorder) && !Has(control.ex_style, kWsExClientEdge)) {
    edit->setFrame(false);
  }
  // NoFocus does more than skip the box with Tab: a click does not focus it either.
  if (!Has(control.style, kWsTabStop)) edit->setFocusPolicy(Qt::NoFocus);
  return edit;
}

QWidget* NewStatic(const DialogControl& control, QWidget* parent) {
  using namespace dialog_style;
  if ((control.style & kSsTypeMask) == kSsIcon) return new QLabel(parent);  // the icon comes later
  auto* label = new QLabel(Caption(control), parent);
  // Centring is tested first, so a centred caption of several lines is not word-wrapped. A caption
  // with kSsCenterImage stays unwrapped too and is centred vertically.
  if ((control.style & kSsTypeMask) == kSsCenter) {
    label->setAlignment(Qt::AlignCenter);
  } else if (!Has(control.style, kSsCenterImage) &&
             control.caption.find('\n') != control.caption.npos) {
    // A text of several lines wraps in its box from the top.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
  } else {
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  if (Has(control.style, kSsSunken) || Has(control.ex_style, kWsExStaticEdge)) {
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  }
  return label;
}

QWidget* NewProgressBar(const DialogControl& control, QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  if (Has(control.style, dialog_style::kPbsVertical)) bar->setOrientation(Qt::Vertical);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

// The widget standing for `control`, with `parent`.
QWidget* NewControl(const DialogControl& control, QWidget* parent) {
  switch (control.window_class) {
    case ControlClass::kButton:
      return NewButton(control, parent);
    case ControlClass::kEdit:
      return NewEdit(control, parent);
    case ControlClass::kStatic:
      return NewStatic(control, parent);
    case ControlClass::kDatePicker:
      return new DeadlinePicker(parent);
    case ControlClass::kProgressBar:
      return NewProgressBar(control, parent);
  }
  // Reached only for a value outside the cases above. The constructor uses the result without a
  // null check, so it must be a widget.
  return new QWidget(parent);
}

}  // namespace

QColor QColorOf(RgbColour colour) { return QColor(colour.red, colour.green, colour.blue); }

void ApplyColourRule(QWidget* widget, const ColourRule& rule) {
  if (widget == nullptr) return;
  QPalette palette = widget->palette();
  // Labels take their background from Window, line edits from Base and push buttons from Button;
  // setting all three lets one rule serve these kinds.
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
    palette.setColor(role, QColorOf(rule.brush));
  }
  if (rule.text) {
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      palette.setColor(role, QColorOf(*rule.text));
    }
  }
  widget->setPalette(palette);
  // A plain label does not paint its background by itself, so without this the brush would not
  // show.
  widget->setAutoFillBackground(true);
}

QFont DialogFont(int point_size) {
  QFont font;
  // Proportional kana first, as the designed layout assumes.
  font.setFamilies({"IPAPGothic", "MS UI Gothic", "IPAGothic", "Noto Sans CJK JP", "Sans Serif"});
  font.setPointSize(point_size);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average width of the 52 Latin letters, rounded, as the dialog manager measures it.
  const int letters =
      metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Dividing by 26 gives twice the average width, and adding 1 before halving rounds it. 364
  // pixels give 14, then 15 / 2 = 7; 390 give 15, then 16 / 2 = 8.
  base_x_ = (letters / 26 + 1) / 2;
  base_y_ = metrics.height();
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
  // Position and size are rounded separately, so a right edge can be a pixel off the converted
  // sum. With base_x_ 7, x 5 gives 9 and width 10 gives 18, ending at 27, while 15 units convert
  // to 26.
  return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

void SetMessagePresenter(MessagePresenter* presenter) { message_presenter = presenter; }

void MessageBoxOk(QWidget* owner, const QString& text) {
  static RealMessageBoxes real_boxes;
  (message_presenter != nullptr ? *message_presenter : real_boxes).ShowMessage(owner, text);
}

std::string ControlTextUtf8(const QString& text) {
  QByteArray bytes = text.toUtf8();
  std::string utf8(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // The array is not shared, so data() gives the very buffer just read and not a detached copy.
  SecureWipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
  return utf8;
}

Dialog::Dialog(QWidget* parent, const DialogLayout& layout)
    : QDialog(parent), units_(DialogFont(kDialogPointSize)) {
  // This must be the font units_ was measured with. The controls inherit it, so their text and
  // their rectangles keep the same scale.
  setFont(DialogFont(kDialogPointSize));
  setFixedSize(units_.ToPixelsX(layout.width), units_.ToPixelsY(layout.height));
  if (!layout.caption.empty()) setWindowTitle(Utf8(DisplayedCaption(layout.caption)));
  for (const DialogControl& control : layout.controls) {
    QWidget* widget = NewControl(control, this);
    widget->setObjectName(Utf8(control.name));
    const DialogRect& rect = control.rect;
    widget->setGeometry(units_.ToPixels(rect.x, rect.y, rect.width, rect.height));
    // A control with a negative id can be found only by its object name. If two share an id, the
    // later one takes the entry.
    if (control.id >= 0) controls_[control.id] = widget;
    if (control.window_class == ControlClass::kStatic &&
        (control.style & dialog_style::kSsTypeMask) == dialog_style::kSsIcon) {
      icon_pictures_.push_back(widget);
    }
  }
  // The group boxes frame, they never take the focus or cover the controls.
  for (QGroupBox* group : findChildren<QGroupBox*>()) group->lower();
}

void Dialog::SetIcon(const QIcon& icon) {
  setWindowIcon(icon);
  for (QWidget* picture : icon_pictures_) {
    // The cast holds because NewStatic makes a QLabel for the icon style. The pixmap is picked for
    // the label's size, which the constructor has already set.
    static_cast<QLabel*>(picture)->setPixmap(icon.pixmap(picture->size()));
  }
}

QWidget* Dialog::Control(ResourceId id) const {
  const auto found = controls_.find(id.value());
  return found == controls_.end() ? nullptr : found->second;
}

std::vector<int> Dialog::ControlValues() const {
  std::vector<int> ids;
  // The map is ordered, so the ids come out ascending and not in tab order.
  for (const auto& [id, control] : controls_) ids.push_back(id);
  return ids;
}

void Dialog::SetDialogBackground(const QColor& brush) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, brush);
  setPalette(palette);
  setAutoFillBackground(true);
}

void Dialog::ShowControl(ResourceId id, bool shown) {
  if (QWidget* control = Control(id)) control->setVisible(shown);
}

void Dialog::EnableControl(ResourceId id, bool enabled) {
  if (QWidget* control = Control(id)) control->setEnabled(enabled);
}

// An active timer with this id is stopped and started anew with the new period. It repeats until
// StopTimer.
void Dialog::StartTimer(int id, int milliseconds) {
  // Precise, as window timers are: a notice stays for its whole display time.
  timers_[id].start(milliseconds, Qt::PreciseTimer, this);
}

void Dialog::StopTimer(int id) {
  const auto found = timers_.find(id);
  if (found != timers_.end()) found->second.stop();
}

bool Dialog::TimerRunning(int id) const {
  const auto found = timers_.find(id);
  // A stopped timer keeps its entry in the map, so finding one does not mean that it runs.
  return found != timers_.end() && found->second.isActive();
}

void Dialog::timerEvent(QTimerEvent* event) {
  for (auto& [id, timer] : timers_) {
    if (timer.timerId() == event->timerId()) {
      // The handler may start or stop timers, this one included. Entries are never erased, so `id`
      // stays valid, and the loop is left right afterwards.
      OnTimer(id);
      return;
    }
  }
  // Timers not started through StartTimer go on to Qt's own handling.
  QDialog::timerEvent(event);
}

}  // namespace kestrune::ui
