#include "ui/win32/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include "keys/file_type_registration.h"
#include "keys/password_buffers.h"
#include "platform/windows/wide_text.h"
#include "texts/language_choice.h"
#include "texts/text_catalogue.h"
#include "ui/win32/about_box.h"
#include "ui/win32/clipboard.h"
#include "ui/win32/colour_brushes.h"
#include "ui/win32/common_controls.h"
#include "ui/win32/dialog_font.h"
#include "ui/win32/file_dialogs.h"
#include "ui/win32/master_key_dialog.h"
#include "ui/win32/message_box.h"
#include "ui/win32/notice_popup.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/typed_limit.h"
#include "ui/win32/window_icons.h"
#include "ui/win32/window_text.h"
#include "ui/window/window_colours.h"

namespace kestrune::ui {

namespace {

// Whether the cancel command being handled comes from the Esc key: the key is down in the
// input this thread is handling (the close box, the system menu and button 1008 leave it up).
bool EscapeKeyDown() { return (::GetKeyState(VK_ESCAPE) & 0x8000) != 0; }

// Appends the About item (string 101) with a separator to the window's system menu; an empty
// string adds nothing.
// In another language than Japanese (the resource script's) the catalogue's text is added.
void AddAboutItem(HWND window) {
  const wchar_t* text = nullptr;
  const int length = ::LoadStringW(::GetModuleHandleW(nullptr), IDS_ABOUT_ITEM,
                                   reinterpret_cast<LPWSTR>(&text), 0);
  HMENU menu = ::GetSystemMenu(window, FALSE);
  if (length <= 0 || menu == nullptr) return;
  const std::wstring item = ProcessLanguage() == Language::kJapanese
                                ? std::wstring(text, static_cast<std::size_t>(length))
                                : WideForDisplay(Text(TextId::kAboutMenuText));
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, IDM_ABOUT_COMMAND, item.c_str());
}

}  // namespace

std::wstring DeadlineDateFormat() { return WideForDisplay(Text(TextId::kLongDateFormat)); }

MainWindow::MainWindow(MainWindowSettings settings)
    : settings_(settings), logic_(std::make_unique<MainWindowLogic>(*this, std::move(settings))) {}

MainWindow::~MainWindow() = default;

void MainWindow::Run() {
  window_thread_ = ::GetCurrentThreadId();
  InitWindowControls();
  RunModal(IDD_MAIN_WINDOW, nullptr);
}

HWND MainWindow::Open() {
  window_thread_ = ::GetCurrentThreadId();
  InitWindowControls();
  return OpenModeless(IDD_MAIN_WINDOW, nullptr);
}

std::string MainWindow::ControlText(ControlId id) const { return WindowTextUtf8(ControlOf(id)); }

void MainWindow::SetControlText(ControlId id, std::string_view text) {
  SetWindowTextUtf8(ControlOf(id), text);
}

void MainWindow::EnableControl(ControlId id, bool enabled) {
  ::EnableWindow(ControlOf(id), enabled ? TRUE : FALSE);
}

void MainWindow::ShowControl(ControlId id, bool shown) {
  ::ShowWindow(ControlOf(id), shown ? SW_SHOW : SW_HIDE);
}

bool MainWindow::IsChecked(ControlId id) const {
  return ::SendMessageW(ControlOf(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::SetChecked(ControlId id, bool checked) {
  ::SendMessageW(ControlOf(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void MainWindow::FocusControl(ControlId id) { ::SetFocus(ControlOf(id)); }

void MainWindow::SetProgress(ControlId id, int position) {
  ::SendMessageW(ControlOf(id), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void MainWindow::EnableWindowInput(bool enabled) {
  ::EnableWindow(window(), enabled ? TRUE : FALSE);
}

void MainWindow::SetDeadlineNone() {
  ::SendMessageW(ControlOf(ControlId::kDeadline), DTM_SETSYSTEMTIME, GDT_NONE, 0);
}

PickedDeadline MainWindow::Deadline() const {
  SYSTEMTIME picked{};
  const LRESULT answer = ::SendMessageW(ControlOf(ControlId::kDeadline), DTM_GETSYSTEMTIME, 0,
                                        reinterpret_cast<LPARAM>(&picked));
  PickedDeadline deadline;
  if (answer == GDT_VALID) {
    deadline.kind = PickedDeadline::Kind::kDate;
    deadline.date = LocalDate{picked.wYear, picked.wMonth, picked.wDay};
  } else if (answer == GDT_NONE) {
    deadline.kind = PickedDeadline::Kind::kNoDate;
  } else {
    deadline.kind = PickedDeadline::Kind::kError;
  }
  return deadline;
}

void MainWindow::StartTimer(WindowTimer timer, int milliseconds) {
  ::SetTimer(window(), static_cast<UINT_PTR>(timer), static_cast<UINT>(milliseconds), nullptr);
  running_timers_.insert(timer);
}

void MainWindow::StopTimer(WindowTimer timer) {
  ::KillTimer(window(), static_cast<UINT_PTR>(timer));
  running_timers_.erase(timer);
}

bool MainWindow::TimerRunning(WindowTimer timer) const { return running_timers_.contains(timer); }

void MainWindow::MessageBoxOk(std::string_view text) { ShowMessageBoxOk(window(), text); }

void MainWindow::ShowNotice(NoticeSlot slot, const NoticeRequest& request) {
  ProcessNotice(slot).Show(window(), request);
}

std::optional<std::vector<std::string>> MainWindow::PickFiles() {
  return PickFilesWithDialog(window());
}

std::string MainWindow::PickFolder(std::string_view title) { return PickFolderWithBrowser(title); }

void MainWindow::RunMasterKeyDialog() {
  Env& env = settings_.env;
  std::ostream* diagnostics = settings_.diagnostics;
  MasterKeyDialog dialog(MasterKeyDialogSettings{
      .env = env,
      .masterKey = settings_.masterKey,
      .header_key = settings_.header_key,
      .register_file_type =
          [&env, diagnostics] { RegisterFileType(env, env.ProgramPath(), {}, diagnostics); },
      .diagnostics = diagnostics});
  dialog.Run(window());
}

void MainWindow::RunAboutBox() { ui::RunAboutBox(window()); }

void MainWindow::CopyToClipboard(std::string_view text) {
  HWND focus = ::GetFocus();
  CopySecretTextToClipboard(focus != nullptr ? focus : window(), text);
}

void MainWindow::EndWindow() { EndRun(IDCANCEL); }

void MainWindow::CallOnWindowThread(const std::function<void()>& call) {
  if (::GetCurrentThreadId() == window_thread_ || window() == nullptr) {
    call();
    return;
  }
  worker_calls_.Call(window(), call);
}

void MainWindow::ServeWorkerCallsWhile(const std::function<bool()>& busy, int poll_ms) {
  // Only the calls sent by the worker are served: no input reaches the window meanwhile.
  while (busy()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(poll_ms), QS_SENDMESSAGE);
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

void MainWindow::OnInitDialog() {
  FitStandInFont(window());
  const std::wstring date_format = DeadlineDateFormat();
  ::SendMessageW(ControlOf(ControlId::kDeadline), DTM_SETFORMATW, 0,
                 reinterpret_cast<LPARAM>(date_format.c_str()));
  AddAboutItem(window());
  SetApplicationIcons(window());
  // The bars show these colours only unthemed, as the manifest keeps them.
  ::SendMessageW(ControlOf(ControlId::kFileProgress), PBM_SETBARCOLOR, 0,
                 ColorRefOf(kFileBarColour));
  ::SendMessageW(ControlOf(ControlId::kOverallProgress), PBM_SETBARCOLOR, 0,
                 ColorRefOf(kOverallBarColour));
  LimitTypedText(ControlOf(ControlId::kPathEdit), settings_.env,
                 {TypedMeasure::kWidth, kMaxTypedPathWidth});
  for (ControlId box : {ControlId::kEncryptPassword, ControlId::kDecryptPassword}) {
    LimitTypedText(ControlOf(box), settings_.env,
                   {TypedMeasure::kCp932Bytes, kMaxTypedPasswordBytes});
  }
  logic_->OnInitDialog();
}

void MainWindow::OnCommandMessage(int id, int code) {
  if (id == IDCANCEL) {  // Esc, the close box, the system menu's close
    logic_->OnCloseCommand(EscapeKeyDown());
    return;
  }
  // Enter comes as a click on the hidden OK button (1), whose command does nothing.
  const auto control = static_cast<ControlId>(id);
  switch (code) {
    case BN_CLICKED:
      logic_->OnCommand(control);
      break;
    case EN_CHANGE:
      logic_->OnTextChanged(control);
      break;
    case EN_KILLFOCUS:
      logic_->OnFocusLost(control);
      break;
    default:
      break;
  }
}

void MainWindow::OnDropFilesMessage(HDROP drop) {
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  // A drop that names no file is no drop (the shell's always names one): nothing changes, and
  // a handle that does not hold a drop is not freed.
  if (count == 0) return;
  std::vector<std::string> paths;
  paths.reserve(count);
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(static_cast<std::size_t>(::DragQueryFileW(drop, i, nullptr, 0)) + 1, L'\0');
    path.resize(::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
    paths.push_back(WideToUtf8(path));
  }
  ::DragFinish(drop);
  logic_->OnDropFiles(paths);
}

ColourRule MainWindow::OnColourQuery(int control_id, ColourQuery query) {
  return MainWindowColour(static_cast<ControlId>(control_id), query);
}

INT_PTR MainWindow::OnMessage(UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return FALSE;  // the logic has placed the focus
    case WM_COMMAND:
      OnCommandMessage(LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_NOTIFY:
      // The NMHDR the parameter points to is never read: any program may send WM_NOTIFY with
      // any number there, and a posted or sent one cannot be told from the picker's own call.
      // The window needs no more than "the deadline picker may have changed", and then reads
      // the picker itself (reading it again when nothing changed changes nothing).
      if (wparam == static_cast<WPARAM>(ControlId::kDeadline)) logic_->OnDeadlineChanged();
      return FALSE;
    case WM_TIMER:
      logic_->OnTimer(static_cast<WindowTimer>(wparam));
      return TRUE;
    case WM_DROPFILES:
      OnDropFilesMessage(reinterpret_cast<HDROP>(wparam));
      return TRUE;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == IDM_ABOUT_COMMAND) {
        logic_->OnAboutCommand();
        return TRUE;
      }
      return FALSE;
    case kRunQueuedCallsMessage:
      worker_calls_.RunQueued();
      return TRUE;
    case WM_DESTROY:
      for (WindowTimer timer : running_timers_) {
        ::KillTimer(window(), static_cast<UINT_PTR>(timer));
      }
      running_timers_.clear();
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace kestrune::ui
