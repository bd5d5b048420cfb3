// EvaluateSelection: the mode, the focus and the system-file notice for a new selection.
#include <QLineEdit>
#include <QPushButton>

#include "engine/psw_format.h"
#include "engine/text.h"
#include "ui/main_window.h"
#include "ui/notice_popup.h"
#include "ui/selection_rules.h"

namespace kestrune::ui {

// Counts the target list afresh on each call, so the list must be filled before it runs.
void CKestruneDlg::EvaluateSelection() {
  const SelectionCounts counts = CountSelection(worker_.targetList());
  protectedCount_ = counts.protected_count;
  plainCount_ = counts.plain_count;

  auto focus_by_rule = [this] {
    (autoGenerate_->isChecked() ? decryptPasswordBox_ : encryptPasswordBox_)->setFocus();
  };
  // Only a selection of one kind sets the mode: 3 protected and 0 plain entries choose decryption,
  // 0 and 3 choose encryption. A mixed one, such as 2 and 1, matches no branch and leaves mode and
  // focus alone; an empty one moves only the focus.
  if (protectedCount_ > 0 && plainCount_ == 0) {
    decryptBox_->setChecked(true);
    SetModeFromBox(decryptBox_, RunMode::kDecrypt);
    decryptPasswordBox_->setFocus();
  } else if (plainCount_ > 0 && protectedCount_ == 0) {
    encryptBox_->setChecked(true);
    SetModeFromBox(encryptBox_, RunMode::kEncrypt);
    focus_by_rule();
  } else if (protectedCount_ == 0 && plainCount_ == 0) {
    focus_by_rule();
  }

  if (counts.system_file) {
    StaticMessage& notice = Notice(selectionNotice_);
    notice.SetMessage(QString::fromUtf8(kSystemFileNotice), kWarningDisplayMs, kNoticeRed);
    notice.DoModal();
  }
}

}  // namespace kestrune::ui
