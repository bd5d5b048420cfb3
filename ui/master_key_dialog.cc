/*
 * Lets the user enter a master key twice and puts it in force. The constructor builds the controls
 * and ends with OnInitDialog, which limits both boxes and fills them with the key already in
 * force. OK runs accept(), which turns both texts into CP932, checks them, and on a change sets
 * and saves the key. A failed check shows a message and leaves the dialog open; Cancel changes
 * nothing.
 */
#include "ui/master_key_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "keys/file_type_registration.h"
#include "keys/master_key_store.h"
#include "keys/master_key_texts.h"
#include "keys/password_buffers.h"
#include "ui/byte_limit_validator.h"
#include "ui/control_ids.h"
#include "ui/notice_popup.h"

namespace kestrune::ui {
namespace {

// Tells the user that a master key takes precedence over any password given at encryption, and
// that it also decrypts files whose deadline has passed.
constexpr char kExplanation[] =
    "「マスターキー」は、ファイルを暗号化する際に指定するあらゆるパスワードに優先して使用できる特別"
    "なパス"
    "ワードです。\n「マスターキー」は復号化の有効期限を経過した暗号化ファイルも復号化することができ"
    "ます。";

QLabel* NewStatic(QWidget* parent, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

QLineEdit* NewKeyBox(QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setEchoMode(QLineEdit::Password);
  return box;
}

}  // namespace

MasterKey::MasterKey(QWidget* parent, MasterKeyServices services)
    : Dialog(parent, DialogFont(8), 201, 107), services_(std::move(services)) {
  setWindowTitle(QString::fromUtf8("マスターキーの設定"));
  auto* explanation = AddControl(MasterKeyDialogId::kExplanation, "keyExplanation",
                                 NewStatic(this, kExplanation), 4, 4, 194, 35);
  explanation->setWordWrap(true);
  // Replaces the vertical centring from NewStatic, as this text wraps over several lines and
  // should start at the top.
  explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  AddControl(MasterKeyDialogId::kKeyLabel, "keyLabel", NewStatic(this, "　マスターキーの入力"), 4,
             44, 103, 12);
  auto* ok = AddControl(MasterKeyDialogId::kOkButton, "keyOk", new QPushButton("OK", this), 111, 44,
                        42, 12);
  ok->setDefault(true);
  auto* cancel =
      AddControl(MasterKeyDialogId::kCancelButton, "keyCancel",
                 new QPushButton(QString::fromUtf8("キャンセル"), this), 156, 44, 42, 12);
  cancel->setAutoDefault(false);
  keyEdit = AddControl(MasterKeyDialogId::kKeyEdit, "keyEdit", NewKeyBox(this), 4, 60, 194, 12);
  AddControl(MasterKeyDialogId::kKeyRepeatLabel, "keyRepeatLabel",
             NewStatic(this, "　マスターキーの再入力"), 4, 76, 103, 12);
  keyRepeatEdit = AddControl(MasterKeyDialogId::kKeyRepeatEdit, "keyRepeatEdit", NewKeyBox(this), 4,
                             92, 194, 12);
  connect(ok, &QPushButton::clicked, this, &MasterKey::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  const QColor black = FromColorRef(0x000000);
  SetDialogBackground(black);
  // COLORREF order again: 0x0000FF is red, not blue.
  SetColours(MasterKeyDialogId::kKeyEdit, {FromColorRef(0x0000FF), black});
  SetColours(MasterKeyDialogId::kKeyRepeatEdit, {FromColorRef(0x0000FF), black});
  SetColours(MasterKeyDialogId::kKeyLabel, {FromColorRef(0x00FF00), black});
  SetColours(MasterKeyDialogId::kKeyRepeatLabel, {FromColorRef(0x00FF00), black});
  SetColours(MasterKeyDialogId::kExplanation, {FromColorRef(0xFFFFFF), black});
  // Must come last: it uses keyEdit and keyRepeatEdit, which are assigned above.
  OnInitDialog();
}

void MasterKey::OnInitDialog() {
  setWindowIcon(services_.icon);
  for (QLineEdit* box : {keyEdit, keyRepeatEdit}) {
    box->setValidator(new ByteLimitValidator(services_.env, "CP932", kMaxTypedPasswordBytes, box));
  }
  keyEdit->setFocus();
  // The stored key is CP932, so it is converted back for display. With both boxes filled alike,
  // pressing OK without typing passes the checks and counts as no change. If the conversion fails,
  // the boxes stay empty.
  const SecretText key = services_.masterKey.Get();
  if (!key.empty()) {
    std::string shown;
    if (services_.env.ConvertText("CP932", "UTF-8", key.view(), &shown).ok()) {
      keyEdit->setText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
      keyRepeatEdit->setText(keyEdit->text());
    }
    // Outside the inner if, so the plain copy is wiped after a failed conversion as well.
    SecureWipe(shown);
  }
}

void MasterKey::accept() {
  Env& env = services_.env;
  std::optional<std::string> first = EncodeText(env, keyEdit->text(), "CP932");
  std::optional<std::string> second = EncodeText(env, keyRepeatEdit->text(), "CP932");
  // A text that has no CP932 form becomes an empty key here, so it gets the same message as a box
  // left blank.
  const SecretText key(first.value_or(std::string()));
  const SecretText repeated(second.value_or(std::string()));
  // EncodeText returns ordinary strings, so they are wiped by hand once the SecretText objects
  // have been built from them.
  if (first) SecureWipe(*first);
  if (second) SecureWipe(*second);

  if (key.empty()) {
    MessageBoxOk(this, QString::fromUtf8(kEnterKey));
    keyEdit->setFocus();
    return;
  }
  if (repeated.empty()) {
    MessageBoxOk(this, QString::fromUtf8(kEnterKeyAgain));
    keyRepeatEdit->setFocus();
    return;
  }
  // Both entries are cleared, since there is no telling which one was mistyped.
  if (!(key == repeated)) {
    MessageBoxOk(this, QString::fromUtf8(kKeysDiffer));
    keyEdit->clear();
    keyRepeatEdit->clear();
    keyEdit->setFocus();
    return;
  }
  // Read before Set() below, because an empty old key selects the "created" message and any other
  // the "updated" one. An unchanged key skips the notice and the save.
  const SecretText in_force = services_.masterKey.Get();
  if (!(key == in_force)) {
    StaticMessage notice(this);
    notice.SetMessage(QString::fromUtf8(in_force.empty() ? kKeyCreated : kKeyUpdated),
                      kConfirmationDisplayMs, kNoticeBlue);
    notice.DoModal();
    // Set before saving, so a failed write still leaves the new key usable for this run.
    services_.masterKey.Set(key);
    const Status saved = SaveMasterKey(env, services_.header_key, key, services_.diagnostics);
    if (!saved.ok()) {
      // The key is in force for this run, but the user must know it will not be there next time.
      MessageBoxOk(this, QString::fromUtf8("マスターキーを保存できませんでした。\n") +
                             QString::fromStdString(saved.message()));
    }
  }
  // Reached on each successful OK, even when the key is unchanged or could not be saved. The view
  // refers to icon_svg's own bytes, which services_ keeps alive during the call.
  RegisterFileType(env, env.ProgramPath(),
                   std::string_view(services_.icon_svg.constData(),
                                    static_cast<std::size_t>(services_.icon_svg.size())),
                   services_.diagnostics);
  QDialog::accept();
}

}  // namespace kestrune::ui
