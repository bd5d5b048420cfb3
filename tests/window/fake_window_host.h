// FakeWindowHost: a host of the window's logic with no toolkit. Controls are records by id
// (text, shown, enabled, checked), timers a set fired by the test, and every modal thing is
// recorded and answered from a script: message boxes, notices, file and folder pickers, the
// master key dialog, the clipboard. The worker's display calls run under a lock as they come.
// Thread rule: the test's thread, except CallOnWindowThread (the worker).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/window/main_window_logic.h"
#include "ui/window/master_key_dialog_logic.h"
#include "ui/window/notice_logic.h"
#include "ui/window/window_host.h"

namespace kestrune::ui::testing {

struct FakeControl {
  std::string text;
  bool shown = true;
  bool enabled = true;
  bool checked = false;
  int position = 0;
};

class FakeWindowHost final : public MainWindowHost {
 public:
  // Every control of the window exists from the start, so the worker's displays never add one.
  FakeWindowHost() { Reset(); }
  // Back to a fresh window's records.
  void Reset();

  // MainWindowHost
  std::string ControlText(ControlId id) const override;
  void SetControlText(ControlId id, std::string_view text) override;
  void EnableControl(ControlId id, bool enabled) override { controls[id].enabled = enabled; }
  void ShowControl(ControlId id, bool shown) override { controls[id].shown = shown; }
  bool IsChecked(ControlId id) const override;
  void SetChecked(ControlId id, bool checked) override { controls[id].checked = checked; }
  void FocusControl(ControlId id) override { focus = id; }
  void SetProgress(ControlId id, int position) override;
  void EnableWindowInput(bool enabled) override;
  void SetDeadlineNone() override { deadline = {}; }
  PickedDeadline Deadline() const override { return deadline; }
  void StartTimer(WindowTimer timer, int milliseconds) override { timers[timer] = milliseconds; }
  void StopTimer(WindowTimer timer) override { timers.erase(timer); }
  bool TimerRunning(WindowTimer timer) const override { return timers.contains(timer); }
  void MessageBoxOk(std::string_view text) override;
  void ShowNotice(NoticeSlot slot, const NoticeRequest& request) override;
  std::optional<std::vector<std::string>> PickFiles() override;
  std::string PickFolder(std::string_view title) override;
  void RunMasterKeyDialog() override { ++master_key_dialogs; }
  void RunAboutBox() override { ++about_boxes; }
  void CopyToClipboard(std::string_view text) override { clipboard = text; }
  void EndWindow() override { ended = true; }
  void CallOnWindowThread(const std::function<void()>& call) override;
  void ServeWorkerCallsWhile(const std::function<bool()>& busy, int poll_ms) override;

  // Fires `timer` once, as the window's thread would at its tick (it must be running).
  bool Fire(MainWindowLogic& logic, WindowTimer timer);
  // Fires the running watch timers until none runs (the worker has ended and been seen).
  bool RunTimersUntilIdle(MainWindowLogic& logic, int timeout_ms = 20000);

  mutable std::recursive_mutex mutex;  // guards the controls against the worker's displays
  mutable std::map<ControlId, FakeControl> controls;
  std::map<WindowTimer, int> timers;  // timer -> period
  std::optional<ControlId> focus;
  PickedDeadline deadline;
  std::vector<std::string> messages;
  // Runs inside the next message box, as the window's timers fire inside its modal run.
  std::function<void()> inside_next_message_box;
  std::vector<std::pair<NoticeSlot, NoticeRequest>> notices;
  std::deque<std::vector<std::string>> next_files;  // none left: cancelled
  std::deque<std::string> next_folders;             // none left: cancelled
  std::string last_folder_title;
  bool window_enabled = true;
  bool window_enabled_while_picking = true;
  int master_key_dialogs = 0;
  int about_boxes = 0;
  std::optional<std::string> clipboard;
  bool ended = false;
  int worker_calls = 0;
  std::map<ControlId, int> highest_position;  // of each bar, over the run
};

class FakeMasterKeyDialogHost final : public MasterKeyDialogHost {
 public:
  std::string ControlText(MasterKeyDialogId id) const override;
  void SetControlText(MasterKeyDialogId id, std::string_view text) override;
  void FocusControl(MasterKeyDialogId id) override { focus = id; }
  void MessageBoxOk(std::string_view text) override { messages.emplace_back(text); }
  void ShowNotice(const NoticeRequest& request) override { notices.push_back(request); }
  void EndDialog(bool accepted) override { result = accepted; }

  std::map<MasterKeyDialogId, std::string> texts;
  std::optional<MasterKeyDialogId> focus;
  std::vector<std::string> messages;
  std::vector<NoticeRequest> notices;
  std::optional<bool> result;
};

class FakeNoticeHost final : public NoticeHost {
 public:
  void SetNoticeText(std::string_view text, RgbColour text_colour) override {
    shown_text = text;
    colour = text_colour;
  }
  void StartTimer(WindowTimer timer, int milliseconds) override { timers[timer] = milliseconds; }
  void StopTimer(WindowTimer timer) override { timers.erase(timer); }
  void FocusButton() override { button_focused = true; }
  void EndNotice() override { ++closed; }

  std::string shown_text;
  RgbColour colour;
  std::map<WindowTimer, int> timers;
  bool button_focused = false;
  int closed = 0;
};

}  // namespace kestrune::ui::testing
