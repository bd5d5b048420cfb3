// FileDialogs: the system's Open dialog (several files) and folder browser, behind an
// interface so tests can give the answers a person would. Thread rule: the GUI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kestrune::ui {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Every name picked, in the dialog's order (duplicates kept), or nothing when cancelled.
  virtual std::optional<QStringList> PickFiles(QWidget* owner) = 0;
  // The folder picked, or the empty text when cancelled. The browser has no owner window.
  virtual QString PickFolder(const QString& title) = 0;
};

// The real dialogs.
FileDialogs& SystemFileDialogs();

}  // namespace kestrune::ui
