// DialogWindow: one dialog made from the program's resources, run modally (the product) or
// opened modeless (tests drive it with window messages), with its messages handed to the
// subclass. The system's colour queries (WM_CTLCOLOR*) are answered here for every dialog, with
// the colours the subclass gives for the asking control. Its title and captions are shown in the
// process's language (the resource script's are Japanese). The window is tied to its object once,
// by the WM_INITDIALOG of its own making: any program on the desktop may send a dialog
// WM_INITDIALOG, and its parameter is never taken for an object this thread did not just make. The
// object must outlive its window. Window's thread only.
#pragma once

#include <windows.h>

#include <optional>

#include "ui/window/window_colours.h"

namespace kestrune::ui {

class DialogWindow {
 public:
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  HWND window() const { return window_; }
  HWND Control(int id) const { return ::GetDlgItem(window_, id); }
  // The result the modeless run was ended with, once it has been.
  std::optional<INT_PTR> endedWith() const { return ended_with_; }

 protected:
  DialogWindow() = default;
  virtual ~DialogWindow();

  // Runs dialog `template_id` modally over `owner` (may be null); its end result.
  INT_PTR RunModal(int template_id, HWND owner);
  // Opens it modeless over `owner` and returns at once; null when it could not be made.
  HWND OpenModeless(int template_id, HWND owner);
  // Ends the run with `result`: EndDialog for a modal run; a modeless one is hidden.
  void EndRun(INT_PTR result);
  // Places the window centred over its owner (or the screen), kept on the owner's monitor.
  void CentreOverOwner();

  // The colours control `control_id` (-1: the dialog's own background) is drawn with, asked as
  // it draws itself with the kind of query it makes.
  virtual ColourRule OnColourQuery(int control_id, ColourQuery query) = 0;
  // The dialog procedure's answer for any other message (FALSE: not handled).
  virtual INT_PTR OnMessage(UINT message, WPARAM wparam, LPARAM lparam) = 0;

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
  int template_id_ = 0;
  bool modal_ = false;
  std::optional<INT_PTR> ended_with_;
};

}  // namespace kestrune::ui
