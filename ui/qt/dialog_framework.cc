#include "ui/qt/dialog_framework.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QPalette>
#include <QTimerEvent>

#include "platform/secure_wipe.h"

namespace kestrune::ui {
namespace {

MessagePresenter* message_presenter = nullptr;

class RealMessageBoxes final : public MessagePresenter {
 public:
  void ShowMessage(QWidget* owner, const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kMessageCaption), text,
                    QMessageBox::Ok, owner);
    box.exec();
  }
};

}  // namespace

QColor QColorOf(RgbColour colour) { return QColor(colour.red, colour.green, colour.blue); }

void ApplyColourRule(QWidget* widget, const ColourRule& rule) {
  if (widget == nullptr) return;
  QPalette palette = widget->palette();
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
    palette.setColor(role, QColorOf(rule.brush));
  }
  if (rule.text) {
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      palette.setColor(role, QColorOf(*rule.text));
    }
  }
  widget->setPalette(palette);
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
  base_x_ = (letters / 26 + 1) / 2;
  base_y_ = metrics.height();
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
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
  SecureWipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
  return utf8;
}

Dialog::Dialog(QWidget* parent, const QFont& font, int width, int height)
    : QDialog(parent), units_(font) {
  setFont(font);
  setFixedSize(units_.ToPixelsX(width), units_.ToPixelsY(height));
}

void Dialog::Place(ResourceId id, const char* name, QWidget* control, int x, int y, int width,
                   int height) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(units_.ToPixels(x, y, width, height));
  if (id.value() >= 0) controls_[id.value()] = control;
}

QWidget* Dialog::Control(ResourceId id) const {
  const auto found = controls_.find(id.value());
  return found == controls_.end() ? nullptr : found->second;
}

std::vector<int> Dialog::ControlValues() const {
  std::vector<int> ids;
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
  return found != timers_.end() && found->second.isActive();
}

void Dialog::timerEvent(QTimerEvent* event) {
  for (auto& [id, timer] : timers_) {
    if (timer.timerId() == event->timerId()) {
      OnTimer(id);
      return;
    }
  }
  QDialog::timerEvent(event);
}

}  // namespace kestrune::ui
