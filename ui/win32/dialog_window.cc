#include "ui/win32/dialog_window.h"

namespace kestrune::ui {

DialogWindow::~DialogWindow() {
  if (window_ != nullptr && !modal_) {
    ::SetWindowLongPtrW(window_, DWLP_USER, 0);
    ::DestroyWindow(window_);
  }
}

INT_PTR DialogWindow::RunModal(int template_id, HWND owner) {
  modal_ = true;
  return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(template_id), owner,
                           &DialogWindow::Procedure, reinterpret_cast<LPARAM>(this));
}

HWND DialogWindow::OpenModeless(int template_id, HWND owner) {
  modal_ = false;
  ended_with_.reset();
  return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(template_id), owner,
                              &DialogWindow::Procedure, reinterpret_cast<LPARAM>(this));
}

void DialogWindow::EndRun(INT_PTR result) {
  if (window_ == nullptr) return;
  if (modal_) {
    ::EndDialog(window_, result);
  } else {
    ended_with_ = result;
    ::ShowWindow(window_, SW_HIDE);
  }
}

void DialogWindow::CentreOverOwner() {
  RECT frame{};
  ::GetWindowRect(window_, &frame);
  HWND owner = ::GetWindow(window_, GW_OWNER);
  RECT area{};
  const HMONITOR monitor =
      ::MonitorFromWindow(owner != nullptr ? owner : window_, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(monitor, &info);
  if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
    ::GetWindowRect(owner, &area);
  } else {
    area = info.rcWork;
  }
  const LONG width = frame.right - frame.left;
  const LONG height = frame.bottom - frame.top;
  LONG left = area.left + (area.right - area.left - width) / 2;
  LONG top = area.top + (area.bottom - area.top - height) / 2;
  // Whole on the owner's monitor where it fits.
  if (left + width > info.rcWork.right) left = info.rcWork.right - width;
  if (top + height > info.rcWork.bottom) top = info.rcWork.bottom - height;
  if (left < info.rcWork.left) left = info.rcWork.left;
  if (top < info.rcWork.top) top = info.rcWork.top;
  ::SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK DialogWindow::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DialogWindow* self = nullptr;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<DialogWindow*>(lparam);
    ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  } else {
    self = reinterpret_cast<DialogWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
  }
  if (self == nullptr) return FALSE;
  const INT_PTR answer = self->OnMessage(message, wparam, lparam);
  if (message == WM_NCDESTROY) self->window_ = nullptr;
  return answer;
}

}  // namespace kestrune::ui
