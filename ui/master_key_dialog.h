// MasterKey: the master key dialog, "マスターキーの設定". The key typed twice is put in force,
// saved to Master.Key and the .psw file type registered for this user.
// Thread rule: the GUI thread only, never while a batch runs (the opener sees to it). The
// services must outlive the dialog.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <ostream>
#include <string>

#include "platform/env.h"
#include "ui/dialog_framework.h"
#include "ui/session_keys.h"

class QLineEdit;

namespace kestrune::ui {

struct MasterKeyServices {
  Env& env;
  MasterKeyInForce& masterKey;
  std::string header_key;
  QIcon icon;
  QByteArray icon_svg;
  std::ostream* diagnostics = nullptr;
};

class MasterKey : public Dialog {
  Q_OBJECT

 public:
  MasterKey(QWidget* parent, MasterKeyServices services);

  // The OK button (also Enter in either box).
  void accept() override;

 private:
  void OnInitDialog();

  MasterKeyServices services_;
  QLineEdit* keyEdit;        // 1010
  QLineEdit* keyRepeatEdit;  // 1011
};

}  // namespace kestrune::ui
