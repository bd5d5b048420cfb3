// The password boxes, the auto-generate box and the clipboard hand-off of the main window.
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include "keys/password_generator.h"
#include "ui/byte_limit_validator.h"
#include "ui/main_window.h"

namespace kestrune::ui {

void CKestruneDlg::ConnectPasswordHandlers() {
  connect(autoGenerate_, &QPushButton::clicked, this, [this] { OnAutoGenerate(); });
  connect(clipboardBox_, &QCheckBox::clicked, this, [this] { CopyPasswordToClipboard(); });
  encryptPasswordBox_->installEventFilter(this);
  // Each buffer follows its box. A text with a character CP932 cannot hold leaves the buffer
  // as it was; the run button refuses such a text.
  connect(encryptPasswordBox_, &QLineEdit::textChanged, this, [this] {
    if (std::optional<SecretText> text = BoxTextInCp932(encryptPasswordBox_)) {
      passwords_.SetEncryptPassword(text->view());
    }
  });
  connect(decryptPasswordBox_, &QLineEdit::textChanged, this, [this] {
    if (std::optional<SecretText> text = BoxTextInCp932(decryptPasswordBox_)) {
      passwords_.SetDecryptPassword(text->view());
    }
  });
}

bool CKestruneDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == encryptPasswordBox_ && event->type() == QEvent::FocusOut) {
    CopyPasswordToClipboard();
  }
  return Dialog::eventFilter(watched, event);
}

std::optional<SecretText> CKestruneDlg::BoxTextInCp932(const QLineEdit* box) const {
  std::optional<std::string> encoded = EncodeText(env_, box->text(), "CP932");
  if (!encoded) return std::nullopt;
  SecretText text(*encoded);
  SecureWipe(*encoded);
  return text;
}

void CKestruneDlg::OnAutoGenerate() {
  if (autoGenerateBusy_) return;
  SecretText generated;
  const Status status = GeneratePassword(env_, &generated);
  // Without a password the box and the clipboard keep what they had.
  if (status.ok()) {
    passwords_.SetEncryptPassword(generated.view());
    encryptPasswordBox_->setText(
        QString::fromLatin1(generated.view().data(), static_cast<int>(generated.size())));
    CopyPasswordToClipboard();
    encryptPasswordBox_->setEnabled(true);
  }
  autoGenerateBusy_ = true;
  autoGenerate_->setChecked(false);
  autoGenerateBusy_ = false;
  if (!status.ok()) {
    MessageBoxOk(this, QString::fromUtf8("パスワードを自動生成できませんでした。\n") +
                           QString::fromStdString(status.message()));
    return;
  }
  encryptPasswordBox_->setFocus();
}

void CKestruneDlg::CopyPasswordToClipboard() {
  if (!clipboardBox_->isChecked()) return;
  const QString text = encryptPasswordBox_->text();
  if (text.isEmpty()) return;
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

}  // namespace kestrune::ui
