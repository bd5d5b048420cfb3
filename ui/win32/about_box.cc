/*
 * Shows a small modal dialog from an object that lives on the stack for just that one run. While
 * it runs, colour queries go to the rule shared through window_colours.h, and other messages fill
 * in the two text lines at the start and end the run on a command.
 */
#include "ui/win32/about_box.h"

#include "ui/control_ids.h"
#include "ui/win32/dialog_font.h"
#include "ui/win32/dialog_window.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/window_text.h"
#include "ui/window/window_colours.h"
#include "ui/window/window_texts.h"

namespace kestrune::ui {

namespace {

class AboutBox final : public DialogWindow {
 public:
  void Run(HWND owner) { RunModal(IDD_ABOUT_BOX, owner); }

 private:
  ColourRule OnColourQuery(int control_id, ColourQuery query) override {
    return AboutBoxColour(static_cast<AboutBoxId>(control_id), query);
  }
  INT_PTR OnMessage(UINT message, WPARAM wparam, LPARAM) override {
    switch (message) {
      case WM_INITDIALOG:
        // The child controls already exist at WM_INITDIALOG, which the font change needs because
        // it is sent to each of them.
        FitStandInFont(window());
        SetWindowTextUtf8(Control(static_cast<int>(AboutBoxId::kMakerLine)), AboutMakerLine());
        SetWindowTextUtf8(Control(static_cast<int>(AboutBoxId::kContactLine)), AboutContactLine());
        CentreOverOwner();
        return TRUE;
      case WM_COMMAND:
        // Other commands count as handled too, but do not close the box.
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndRun(LOWORD(wparam));
        return TRUE;
      default:
        return FALSE;
    }
  }
};

}  // namespace

void RunAboutBox(HWND owner) {
  AboutBox box;
  box.Run(owner);
}

}  // namespace kestrune::ui
