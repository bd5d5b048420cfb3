// DeadlinePicker: a date picker with a check box for "no date", in the long date format of the
// window's language.
// Thread rule: the GUI thread only.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QWidget>
#include <optional>

class QCheckBox;
class QDateEdit;

namespace kestrune::ui {

// The locale of the window's language: Japan's, or the United Kingdom's for English.
QLocale WindowLocale();
// The long date without the weekday, in the window's language ("yyyy年M月d日", "d MMM yyyy").
QString LongDateFormat();

class DeadlinePicker : public QWidget {
  Q_OBJECT

 public:
  explicit DeadlinePicker(QWidget* parent);

  // The picked date, or nothing when the check box is cleared.
  std::optional<QDate> value() const;
  void SetNoDate();
  void SetDate(const QDate& date);

  QCheckBox* check_box() const { return check_box_; }
  QDateEdit* date_edit() const { return date_edit_; }

 signals:
  // The check box or the date changed.
  void changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCheckBox* check_box_;
  QDateEdit* date_edit_;
};

}  // namespace kestrune::ui
