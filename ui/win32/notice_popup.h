// NoticePopup: the notice popup, dialog 131, as a NoticeHost: one line of coloured text over its
// owner, closed by NoticeLogic's rules (its time, the mouse over it, a focus change, Esc).
// Show() is modal. The main window's two popups live for the whole process (ProcessNotice);
// the master key dialog makes its own for each notice. Window's thread only.
#pragma once

#include <windows.h>

#include "ui/win32/dialog_window.h"
#include "ui/window/notice_logic.h"
#include "ui/window/window_host.h"

namespace kestrune::ui {

class NoticePopup final : public NoticeHost, public DialogWindow {
 public:
  NoticePopup() : logic_(*this) {}

  // Shows `request` centred over `owner` and returns when the popup has closed.
  void Show(HWND owner, const NoticeRequest& request);

  // NoticeHost.
  void SetNoticeText(std::string_view text, RgbColour text_colour) override;
  void StartTimer(WindowTimer timer, int milliseconds) override;
  void StopTimer(WindowTimer timer) override;
  void FocusButton() override;
  void EndNotice() override;

 private:
  ColourRule OnColourQuery(int control_id, ColourQuery query) override;
  INT_PTR OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  NoticeLogic logic_;
  RgbColour text_colour_;
};

// The process's popup of `slot`, made on first use and kept until the process ends.
NoticePopup& ProcessNotice(NoticeSlot slot);

}  // namespace kestrune::ui
