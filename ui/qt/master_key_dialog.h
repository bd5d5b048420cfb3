// MasterKey: the Qt host of the master key dialog, "マスターキーの設定". It makes the two masked
// key boxes and forwards OK and cancel to the MasterKeyDialogLogic it owns; a confirmation
// registers the .psw type through the user's freedesktop entries.
// Thread rule: the GUI thread only, never while a batch runs (the opener sees to it). The
// settings' services must outlive the dialog.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <ostream>
#include <string>

#include "ui/qt/dialog_framework.h"
#include "ui/window/master_key_dialog_logic.h"

class QLineEdit;

namespace kestrune::ui {

struct MasterKeyServices {
  Env& env;
  MasterKeyInForce& masterKey;
  std::string header_key;
  QIcon icon;
  QByteArray icon_svg;  // the icon given to the file-type registration
  std::ostream* diagnostics = nullptr;
};

class MasterKey : public Dialog, private MasterKeyDialogHost {
  Q_OBJECT

 public:
  MasterKey(QWidget* parent, const MasterKeyServices& services);

  // The OK button (also Enter in either box).
  void accept() override { logic_.OnOk(); }
  void reject() override { logic_.OnCancel(); }

 private:
  // MasterKeyDialogHost
  std::string ControlText(MasterKeyDialogId id) const override;
  void SetControlText(MasterKeyDialogId id, std::string_view text) override;
  void FocusControl(MasterKeyDialogId id) override;
  void MessageBoxOk(std::string_view text) override;
  void ShowNotice(const NoticeRequest& request) override;
  void EndDialog(bool accepted) override;

  MasterKeyDialogLogic logic_;
};

}  // namespace kestrune::ui
