// MainWindow: the main window, dialog 102, as a MainWindowHost over MainWindowLogic. It maps
// the dialog's controls and messages to the logic's events and answers the logic's calls with
// the Win32 API; every decision is the logic's. The worker's display calls come in through
// CallOnWindowThread (a queue inside the process, which a message to the dialog signals). No
// message's parameter is followed as a pointer, since any program on the desktop may send any
// number there; handles go only to the system calls that check them. The settings' services must
// outlive the object, and the object its window. Window's thread only, but for
// CallOnWindowThread.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <set>

#include <string>

#include "ui/win32/dialog_window.h"
#include "ui/win32/window_calls.h"
#include "ui/window/main_window_logic.h"
#include "ui/window/window_host.h"

namespace kestrune::ui {

// The deadline picker's long date as the window's language writes it: year, month and day,
// without the weekday some locales' long format adds (which does not fit the picker).
std::wstring DeadlineDateFormat();

class MainWindow final : public MainWindowHost, public DialogWindow {
 public:
  explicit MainWindow(MainWindowSettings settings);
  ~MainWindow() override;

  // Runs the window modally until it closes (the program's run).
  void Run();
  // Opens it modeless and returns at once (for tests, which pump its messages); null when it
  // could not be made.
  HWND Open();

  MainWindowLogic& logic() { return *logic_; }

  // MainWindowHost.
  std::string ControlText(ControlId id) const override;
  void SetControlText(ControlId id, std::string_view text) override;
  void EnableControl(ControlId id, bool enabled) override;
  void ShowControl(ControlId id, bool shown) override;
  bool IsChecked(ControlId id) const override;
  void SetChecked(ControlId id, bool checked) override;
  void FocusControl(ControlId id) override;
  void SetProgress(ControlId id, int position) override;
  void EnableWindowInput(bool enabled) override;
  void SetDeadlineNone() override;
  PickedDeadline Deadline() const override;
  void StartTimer(WindowTimer timer, int milliseconds) override;
  void StopTimer(WindowTimer timer) override;
  bool TimerRunning(WindowTimer timer) const override;
  void MessageBoxOk(std::string_view text) override;
  void ShowNotice(NoticeSlot slot, const NoticeRequest& request) override;
  std::optional<std::vector<std::string>> PickFiles() override;
  std::string PickFolder(std::string_view title) override;
  void RunMasterKeyDialog() override;
  void RunAboutBox() override;
  void CopyToClipboard(std::string_view text) override;
  void EndWindow() override;
  void CallOnWindowThread(const std::function<void()>& call) override;
  void ServeWorkerCallsWhile(const std::function<bool()>& busy, int poll_ms) override;

 private:
  ColourRule OnColourQuery(int control_id, ColourQuery query) override;
  INT_PTR OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnInitDialog();
  void OnCommandMessage(int id, int code);
  void OnDropFilesMessage(HDROP drop);
  HWND ControlOf(ControlId id) const { return Control(static_cast<int>(id)); }

  MainWindowSettings settings_;
  DWORD window_thread_ = 0;
  WindowCalls worker_calls_;
  std::set<WindowTimer> running_timers_;
  std::unique_ptr<MainWindowLogic> logic_;  // last: goes first, while the window still stands
};

}  // namespace kestrune::ui
