#include "ui/qt/master_key_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "keys/file_type_registration.h"
#include "keys/password_buffers.h"
#include "ui/control_ids.h"
#include "ui/qt/byte_limit_validator.h"
#include "ui/qt/notice_popup.h"
#include "ui/window/window_colours.h"
#include "ui/window/window_texts.h"

namespace kestrune::ui {
namespace {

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

QLineEdit* NewKeyBox(QWidget* parent, Env& env) {
  auto* box = new QLineEdit(parent);
  box->setEchoMode(QLineEdit::Password);
  box->setValidator(new ByteLimitValidator(env, "CP932", kMaxTypedPasswordBytes, box));
  return box;
}

MasterKeyDialogSettings DialogSettings(const MasterKeyServices& services) {
  Env& env = services.env;
  std::ostream* diagnostics = services.diagnostics;
  return {env, services.masterKey, services.header_key,
          [&env, icon_svg = services.icon_svg.toStdString(), diagnostics] {
            RegisterFileType(env, env.ProgramPath(), icon_svg, diagnostics);
          },
          diagnostics};
}

}  // namespace

MasterKey::MasterKey(QWidget* parent, const MasterKeyServices& services)
    : Dialog(parent, DialogFont(8), 201, 107), logic_(*this, DialogSettings(services)) {
  Env& env = services.env;
  setWindowTitle(QString::fromUtf8(kMasterKeyDialogTitle));
  setWindowIcon(services.icon);
  auto* explanation = AddControl(MasterKeyDialogId::kExplanation, "keyExplanation",
                                 NewStatic(this, kExplanation), 4, 4, 194, 35);
  explanation->setWordWrap(true);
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
  AddControl(MasterKeyDialogId::kKeyEdit, "keyEdit", NewKeyBox(this, env), 4, 60, 194, 12);
  AddControl(MasterKeyDialogId::kKeyRepeatLabel, "keyRepeatLabel",
             NewStatic(this, "　マスターキーの再入力"), 4, 76, 103, 12);
  AddControl(MasterKeyDialogId::kKeyRepeatEdit, "keyRepeatEdit", NewKeyBox(this, env), 4, 92, 194,
             12);
  connect(ok, &QPushButton::clicked, this, [this] { logic_.OnOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] { logic_.OnCancel(); });

  SetDialogBackground(
      QColorOf(MasterKeyDialogColour(MasterKeyDialogId::kOkButton, ColourQuery::kDialog).brush));
  SetColours(MasterKeyDialogId::kKeyEdit,
             MasterKeyDialogColour(MasterKeyDialogId::kKeyEdit, ColourQuery::kEdit));
  SetColours(MasterKeyDialogId::kKeyRepeatEdit,
             MasterKeyDialogColour(MasterKeyDialogId::kKeyRepeatEdit, ColourQuery::kEdit));
  for (MasterKeyDialogId id : {MasterKeyDialogId::kKeyLabel, MasterKeyDialogId::kKeyRepeatLabel,
                               MasterKeyDialogId::kExplanation}) {
    SetColours(id, MasterKeyDialogColour(id, ColourQuery::kStatic));
  }
  logic_.OnInitDialog();
}

std::string MasterKey::ControlText(MasterKeyDialogId id) const {
  auto* box = ControlAs<QLineEdit>(id);
  return box != nullptr ? ControlTextUtf8(box->text()) : std::string();
}

void MasterKey::SetControlText(MasterKeyDialogId id, std::string_view text) {
  if (auto* box = ControlAs<QLineEdit>(id)) {
    box->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
}

void MasterKey::FocusControl(MasterKeyDialogId id) {
  if (QWidget* control = Control(id)) control->setFocus();
}

void MasterKey::MessageBoxOk(std::string_view text) {
  ui::MessageBoxOk(this, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void MasterKey::ShowNotice(const NoticeRequest& request) {
  StaticMessage notice(this);
  notice.SetMessage(request);
  notice.DoModal();
}

void MasterKey::EndDialog(bool accepted) { done(accepted ? QDialog::Accepted : QDialog::Rejected); }

}  // namespace kestrune::ui
