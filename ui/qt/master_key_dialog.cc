/*
 * Connects the master key dialog's widgets to its logic: the constructor limits and colours the
 * boxes, wires the buttons, then starts the logic. OK and cancel only notify the logic, which
 * reads the boxes through ControlText and closes the dialog through EndDialog. The file-type
 * registration is handed to the logic as a callback, so this code does not decide when it runs.
 */
#include "ui/qt/master_key_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "keys/file_type_registration.h"
#include "keys/password_buffers.h"
#include "texts/cause_wording.h"
#include "texts/language_choice.h"
#include "ui/control_ids.h"
#include "ui/qt/notice_popup.h"
#include "ui/qt/typed_limit_validator.h"
#include "ui/window/window_colours.h"

namespace kestrune::ui {
namespace {

MasterKeyDialogSettings DialogSettings(const MasterKeyServices& services) {
  Env& env = services.env;
  std::ostream* diagnostics = services.diagnostics;
  // The callback copies the icon bytes and the diagnostics pointer but holds env by reference, so
  // env must outlive the logic. The language is looked up when a cause is worded, not when the
  // dialog opens.
  return {env, services.masterKey, services.header_key,
          [&env, icon_svg = services.icon_svg.toStdString(), diagnostics] {
            RegisterFileType(env, env.ProgramPath(), icon_svg, diagnostics, [](const Cause& cause) {
              return WriterLines(cause, ProcessLanguage());
            });
          },
          diagnostics};
}

}  // namespace

MasterKey::MasterKey(QWidget* parent, const MasterKeyServices& services)
    : Dialog(parent, kMasterKeyDialogLayout), logic_(*this, DialogSettings(services)) {
  SetIcon(services.icon);
  for (MasterKeyDialogId id : {MasterKeyDialogId::kKeyEdit, MasterKeyDialogId::kKeyRepeatEdit}) {
    auto* box = ControlAs<QLineEdit>(id);
    box->setValidator(new TypedLimitValidator(
        services.env, {TypedMeasure::kCp932Bytes, kMaxTypedPasswordBytes}, box));
  }
  connect(ControlAs<QPushButton>(MasterKeyDialogId::kOkButton), &QPushButton::clicked, this,
          [this] { logic_.OnOk(); });
  connect(ControlAs<QPushButton>(MasterKeyDialogId::kCancelButton), &QPushButton::clicked, this,
          [this] { logic_.OnCancel(); });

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
  // Comes last, so that the boxes have their limits, colours and connections before the logic
  // first uses them.
  logic_.OnInitDialog();
}

// An id that is not an edit box reads as empty text, and SetControlText ignores it.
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

// done() is called directly because accept() and reject() are overridden to notify the logic and
// would lead back into it.
void MasterKey::EndDialog(bool accepted) { done(accepted ? QDialog::Accepted : QDialog::Rejected); }

}  // namespace kestrune::ui
