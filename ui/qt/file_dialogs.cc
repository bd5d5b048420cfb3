/*
 * Shows Qt's own file and folder choosers through one shared object. It keeps no state between
 * calls: each pick builds its dialog afresh and blocks until the user answers.
 */
#include "ui/qt/file_dialogs.h"

#include <QFileDialog>

namespace kestrune::ui {
namespace {

class SystemDialogs final : public FileDialogs {
 public:
  std::optional<QStringList> PickFiles(QWidget* owner) override {
    // One filter labelled "*(*.*)" that shows every file; names without a dot included.
    QFileDialog dialog(owner, QString(), QString(), QStringLiteral("*(*.*) (*)"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Cancelling gives nullopt, which callers can tell apart from a list.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFiles();
  }

  QString PickFolder(const QString& title) override {
    return QFileDialog::getExistingDirectory(nullptr, title, QString(), QFileDialog::ShowDirsOnly);
  }
};

}  // namespace

FileDialogs& SystemFileDialogs() {
  static SystemDialogs dialogs;
  return dialogs;
}

}  // namespace kestrune::ui
