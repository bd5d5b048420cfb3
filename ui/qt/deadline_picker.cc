#include "ui/qt/deadline_picker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLocale>
#include <algorithm>
#include <string_view>

#include "texts/language_choice.h"
#include "texts/text_catalogue.h"

namespace kestrune::ui {

QLocale WindowLocale() {
  return ProcessLanguage() == Language::kEnglish ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                                 : QLocale(QLocale::Japanese, QLocale::Japan);
}

QString LongDateFormat() {
  const std::string_view format = Text(TextId::kLongDateFormat);
  return QString::fromUtf8(format.data(), static_cast<qsizetype>(format.size()));
}

DeadlinePicker::DeadlinePicker(QWidget* parent)
    : QWidget(parent), check_box_(new QCheckBox(this)), date_edit_(new QDateEdit(this)) {
  check_box_->setObjectName("deadlineSet");
  date_edit_->setObjectName("deadlineDate");
  date_edit_->setCalendarPopup(true);
  // The long date as the language writes it: year, month and day without the weekday (the
  // locale's own long format appends one).
  date_edit_->setLocale(WindowLocale());
  date_edit_->setDisplayFormat(LongDateFormat());
  date_edit_->setDate(QDate::currentDate());
  connect(check_box_, &QCheckBox::toggled, this, [this](bool checked) {
    date_edit_->setEnabled(checked);
    emit changed();
  });
  connect(date_edit_, &QDateEdit::dateChanged, this, [this] { emit changed(); });
  date_edit_->setEnabled(false);
}

std::optional<QDate> DeadlinePicker::value() const {
  if (!check_box_->isChecked()) return std::nullopt;
  return date_edit_->date();
}

void DeadlinePicker::SetNoDate() { check_box_->setChecked(false); }

void DeadlinePicker::SetDate(const QDate& date) {
  date_edit_->setDate(date);
  check_box_->setChecked(true);
}

void DeadlinePicker::resizeEvent(QResizeEvent* event) {
  // The check box takes its indicator's width, so the long date has the rest.
  const int box = std::min(height(), check_box_->sizeHint().width() + 2);
  check_box_->setGeometry(2, 0, box - 2, height());
  date_edit_->setGeometry(box, 0, width() - box, height());
  QWidget::resizeEvent(event);
}

}  // namespace kestrune::ui
