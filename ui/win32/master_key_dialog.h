// MasterKeyDialog: the master key dialog, dialog 132, as a MasterKeyDialogHost over
// MasterKeyDialogLogic: two masked boxes of at most 30 CP932 bytes, OK and cancel, its own
// notice popups and message boxes. Run() is modal. The settings' services must outlive the
// object. Window's thread only.
#pragma once

#include <windows.h>

#include "ui/win32/dialog_window.h"
#include "ui/window/master_key_dialog_logic.h"

namespace kestrune::ui {

class MasterKeyDialog final : public MasterKeyDialogHost, public DialogWindow {
 public:
  explicit MasterKeyDialog(MasterKeyDialogSettings settings);

  // Runs the dialog centred over `owner` until it closes.
  void Run(HWND owner);

  // MasterKeyDialogHost.
  std::string ControlText(MasterKeyDialogId id) const override;
  void SetControlText(MasterKeyDialogId id, std::string_view text) override;
  void FocusControl(MasterKeyDialogId id) override;
  void MessageBoxOk(std::string_view text) override;
  void ShowNotice(const NoticeRequest& request) override;
  void EndDialog(bool accepted) override;

 private:
  ColourRule OnColourQuery(int control_id, ColourQuery query) override;
  INT_PTR OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  HWND ControlOf(MasterKeyDialogId id) const { return Control(static_cast<int>(id)); }

  Env& env_;
  MasterKeyDialogLogic logic_;
};

}  // namespace kestrune::ui
