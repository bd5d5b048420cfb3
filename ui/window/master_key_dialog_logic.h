// MasterKeyDialogLogic: the rules of the master key dialog, "マスターキーの設定", over a
// MasterKeyDialogHost: the key shown masked when one is in force, the three refusals, the
// created or updated notice, the key put in force and saved, and the file type registered on
// every confirmation. Thread rule: the window's thread, never while a batch runs (the opener
// sees to it). The host and the settings' services must outlive the logic.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "ui/control_ids.h"
#include "ui/window/session_keys.h"
#include "ui/window/window_host.h"

namespace kestrune::ui {

class MasterKeyDialogHost {
 public:
  virtual ~MasterKeyDialogHost() = default;
  // The boxes' texts, UTF-8.
  virtual std::string ControlText(MasterKeyDialogId id) const = 0;
  virtual void SetControlText(MasterKeyDialogId id, std::string_view text) = 0;
  virtual void FocusControl(MasterKeyDialogId id) = 0;
  // A message box owned by the dialog (caption "Kestrune", OK only, no icon); modal.
  virtual void MessageBoxOk(std::string_view text) = 0;
  // A notice popup of the dialog's own over it; modal.
  virtual void ShowNotice(const NoticeRequest& request) = 0;
  // Ends the dialog's modal run with the OK (true) or cancel result.
  virtual void EndDialog(bool accepted) = 0;
};

struct MasterKeyDialogSettings {
  Env& env;
  MasterKeyInForce& masterKey;
  std::string header_key;
  // Registers the .psw file type for the running program, the platform's way; never fails
  // visibly.
  std::function<void()> register_file_type;
  std::ostream* diagnostics = nullptr;
};

class MasterKeyDialogLogic {
 public:
  MasterKeyDialogLogic(MasterKeyDialogHost& host, MasterKeyDialogSettings settings);

  void OnInitDialog();
  // The OK button, also Enter in either box.
  void OnOk();
  // Cancel, Esc or the close box: nothing changes.
  void OnCancel();

 private:
  MasterKeyDialogHost& host_;
  MasterKeyDialogSettings settings_;
};

}  // namespace kestrune::ui
