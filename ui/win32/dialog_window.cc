#include "ui/win32/dialog_window.h"

#include <optional>

#include "texts/language_choice.h"
#include "texts/text_catalogue.h"
#include "ui/win32/colour_brushes.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/window_text.h"
#include "ui/window/dialog_layouts.h"

namespace kestrune::ui {
namespace {

// The layout a template of the resource script was written from.
const DialogLayout* LayoutOfTemplate(int template_id) {
  switch (template_id) {
    case IDD_MAIN_WINDOW:
      return &kMainWindowLayout;
    case IDD_ABOUT_BOX:
      return &kAboutBoxLayout;
    case IDD_NOTICE:
      return &kNoticeLayout;
    case IDD_MASTER_KEY:
      return &kMasterKeyDialogLayout;
  }
  return nullptr;
}

// The resource script's captions are Japanese; in another language the dialog's title and its
// controls' captions are set from the catalogue as it opens.
void ShowCaptionsInProcessLanguage(HWND dialog, int template_id) {
  if (ProcessLanguage() == Language::kJapanese) return;
  const DialogLayout* layout = LayoutOfTemplate(template_id);
  if (layout == nullptr) return;
  if (const std::optional<TextId> title = CaptionTextId(layout->caption)) {
    SetWindowTextUtf8(dialog, Text(*title));
  }
  for (const DialogControl& control : layout->controls) {
    const std::optional<TextId> caption = CaptionTextId(control.caption);
    if (caption && control.id >= 0)
      SetWindowTextUtf8(::GetDlgItem(dialog, control.id), Text(*caption));
  }
}

// The dialog this thread is making (in RunModal or OpenModeless), until its window is tied to it:
// the one object a WM_INITDIALOG may name.
thread_local DialogWindow* dialog_being_made = nullptr;

}  // namespace

DialogWindow::~DialogWindow() {
  if (window_ != nullptr && !modal_) {
    ::SetWindowLongPtrW(window_, DWLP_USER, 0);
    ::DestroyWindow(window_);
  }
}

INT_PTR DialogWindow::RunModal(int template_id, HWND owner) {
  modal_ = true;
  template_id_ = template_id;
  dialog_being_made = this;
  const INT_PTR result =
      ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(template_id), owner,
                        &DialogWindow::Procedure, reinterpret_cast<LPARAM>(this));
  dialog_being_made = nullptr;  // taken by its WM_INITDIALOG, or the dialog was never made
  return result;
}

HWND DialogWindow::OpenModeless(int template_id, HWND owner) {
  modal_ = false;
  template_id_ = template_id;
  ended_with_.reset();
  dialog_being_made = this;
  HWND made = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(template_id),
                                   owner, &DialogWindow::Procedure, reinterpret_cast<LPARAM>(this));
  dialog_being_made = nullptr;
  return made;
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
  auto* self = reinterpret_cast<DialogWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
  if (message == WM_INITDIALOG) {
    // Only the first, and only naming the dialog this thread is making; another (sent by any
    // program, its parameter any number) is dropped unread.
    if (self != nullptr || dialog_being_made == nullptr ||
        lparam != reinterpret_cast<LPARAM>(dialog_being_made)) {
      return FALSE;
    }
    self = dialog_being_made;
    dialog_being_made = nullptr;
    ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
    ShowCaptionsInProcessLanguage(window, self->template_id_);
  }
  if (self == nullptr) return FALSE;
  if (const std::optional<ColourQuery> query = ColourQueryOf(message)) {
    return AnswerColourQuery(reinterpret_cast<HDC>(wparam),
                             self->OnColourQuery(ColourQueryControlId(message, lparam), *query));
  }
  const INT_PTR answer = self->OnMessage(message, wparam, lparam);
  if (message == WM_NCDESTROY) self->window_ = nullptr;
  return answer;
}

}  // namespace kestrune::ui
