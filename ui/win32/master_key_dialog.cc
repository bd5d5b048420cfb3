/*
 * Shows the master key dialog and serves as the host its logic works through. Run blocks in the
 * modal loop; messages reach OnMessage through DialogWindow::Procedure and become logic events,
 * and the logic gets at the controls through the methods here until EndDialog ends the run.
 */
#include "ui/win32/master_key_dialog.h"

#include "keys/master_key_store.h"
#include "ui/win32/message_box.h"
#include "ui/win32/notice_popup.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/typed_limit.h"
#include "ui/win32/window_icons.h"
#include "ui/win32/window_text.h"
#include "ui/window/window_colours.h"

namespace kestrune::ui {

// The logic gets this object before any window exists: window() stays null until WM_INITDIALOG
// ties it.
MasterKeyDialog::MasterKeyDialog(MasterKeyDialogSettings settings)
    : env_(settings.env), logic_(*this, std::move(settings)) {}

void MasterKeyDialog::Run(HWND owner) { RunModal(IDD_MASTER_KEY, owner); }

std::string MasterKeyDialog::ControlText(MasterKeyDialogId id) const {
  return WindowTextUtf8(ControlOf(id));
}

void MasterKeyDialog::SetControlText(MasterKeyDialogId id, std::string_view text) {
  SetWindowTextUtf8(ControlOf(id), text);
}

void MasterKeyDialog::FocusControl(MasterKeyDialogId id) { ::SetFocus(ControlOf(id)); }

void MasterKeyDialog::MessageBoxOk(std::string_view text) { ShowMessageBoxOk(window(), text); }

void MasterKeyDialog::ShowNotice(const NoticeRequest& request) {
  NoticePopup notice;
  notice.Show(window(), request);
}

// The system only marks a modal dialog as ended here, so the window still exists until the running
// message handler returns.
void MasterKeyDialog::EndDialog(bool accepted) { EndRun(accepted ? IDOK : IDCANCEL); }

ColourRule MasterKeyDialog::OnColourQuery(int control_id, ColourQuery query) {
  return MasterKeyDialogColour(static_cast<MasterKeyDialogId>(control_id), query);
}

INT_PTR MasterKeyDialog::OnMessage(UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetApplicationIcons(window());
      for (MasterKeyDialogId box :
           {MasterKeyDialogId::kKeyEdit, MasterKeyDialogId::kKeyRepeatEdit}) {
        LimitTypedText(ControlOf(box), env_, {TypedMeasure::kCp932Bytes, kMaxMasterKeyBytes});
      }
      // Done before the dialog is first shown, so it does not visibly jump.
      CentreOverOwner();
      logic_.OnInitDialog();
      return FALSE;  // the logic has placed the focus
    case WM_COMMAND:
      // Enter and Esc arrive here as IDOK and IDCANCEL too, without a click.
      if (LOWORD(wparam) == IDOK) {
        logic_.OnOk();
      } else if (LOWORD(wparam) == IDCANCEL) {
        logic_.OnCancel();
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace kestrune::ui
