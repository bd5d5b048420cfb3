/*
 * Connects a modal notice dialog to its logic. Show stores the request and then runs the dialog;
 * window messages go to the logic, which answers through the host methods that set the text, run
 * timers, place the focus and end the run. The message must be set before RunModal, since
 * WM_INITDIALOG starts the logic inside that call.
 */
#include "ui/win32/notice_popup.h"

#include <memory>

#include "ui/control_ids.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/window_text.h"
#include "ui/window/window_colours.h"

namespace kestrune::ui {

void NoticePopup::Show(HWND owner, const NoticeRequest& request) {
  logic_.SetMessage(request);
  RunModal(IDD_NOTICE, owner);
}

void NoticePopup::SetNoticeText(std::string_view text, RgbColour text_colour) {
  // Stored before the text changes, so a repaint caused by the new text already finds its colour
  // in OnColourQuery.
  text_colour_ = text_colour;
  SetWindowTextUtf8(Control(static_cast<int>(NoticeId::kText)), text);
}

void NoticePopup::StartTimer(WindowTimer timer, int milliseconds) {
  ::SetTimer(window(), static_cast<UINT_PTR>(timer), static_cast<UINT>(milliseconds), nullptr);
}

void NoticePopup::StopTimer(WindowTimer timer) {
  ::KillTimer(window(), static_cast<UINT_PTR>(timer));
}

void NoticePopup::FocusButton() { ::SetFocus(Control(static_cast<int>(NoticeId::kFocusButton))); }

// Show passes no result on, so one code serves every way of closing.
void NoticePopup::EndNotice() { EndRun(IDCANCEL); }

ColourRule NoticePopup::OnColourQuery(int control_id, ColourQuery query) {
  const auto id = static_cast<NoticeId>(control_id);
  // The text box asks for its colours when it draws its text.
  if (id == NoticeId::kText) logic_.OnTextPainted();
  return NoticeColour(id, query, text_colour_);
}

INT_PTR NoticePopup::OnMessage(UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreOverOwner();
      logic_.OnInitDialog();
      return FALSE;  // the logic has placed the focus
    case WM_TIMER:
      logic_.OnTimer(static_cast<WindowTimer>(wparam));
      return TRUE;
    case WM_MOUSEMOVE:
      logic_.OnCloseEvent();
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      // Tested without the notification code, because Esc arrives as a plain IDCANCEL command with
      // no button behind it.
      if (id == IDCANCEL) {
        logic_.OnCancel();
      } else if ((id == static_cast<int>(NoticeId::kFocusButton) && code == BN_CLICKED) ||
                 (id == static_cast<int>(NoticeId::kText) && code == EN_KILLFOCUS)) {
        logic_.OnCloseEvent();
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

NoticePopup& ProcessNotice(NoticeSlot slot) {
  static std::unique_ptr<NoticePopup> run_notice;
  static std::unique_ptr<NoticePopup> selection_notice;
  // A reference to the static pointer itself, so the popup made below is kept for later calls.
  std::unique_ptr<NoticePopup>& notice = slot == NoticeSlot::kRun ? run_notice : selection_notice;
  if (!notice) notice = std::make_unique<NoticePopup>();
  return *notice;
}

}  // namespace kestrune::ui
