/*
 * Answers the window logic's calls from plain records that a test sets up beforehand and inspects
 * afterwards. Pickers take their answers from the front of queues, and timers tick only when the
 * test calls Fire or RunTimersUntilIdle, which hand the tick to the logic. Calls from the worker
 * run at once on the worker's own thread with the mutex held; the text and progress methods take
 * the same mutex.
 */
#include "tests/window/fake_window_host.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace kestrune::ui::testing {

void FakeWindowHost::Reset() {
  std::lock_guard lock(mutex);
  controls.clear();
  // Relies on these ids having consecutive values; the OK button lies outside the run and is added
  // separately.
  for (int id = static_cast<int>(ControlId::kEncryptMode);
       id <= static_cast<int>(ControlId::kPasswordCaption); ++id) {
    controls[static_cast<ControlId>(id)];
  }
  controls[ControlId::kOkButton];
  timers.clear();
  focus.reset();
  deadline = {};
  messages.clear();
  inside_next_message_box = {};
  notices.clear();
  next_files.clear();
  next_folders.clear();
  last_folder_title.clear();
  window_enabled = true;
  window_enabled_while_picking = true;
  master_key_dialogs = 0;
  about_boxes = 0;
  clipboard.reset();
  ended = false;
  worker_calls = 0;
  highest_position.clear();
}

std::string FakeWindowHost::ControlText(ControlId id) const {
  std::lock_guard lock(mutex);
  return controls[id].text;
}

void FakeWindowHost::SetControlText(ControlId id, std::string_view text) {
  std::lock_guard lock(mutex);
  controls[id].text = text;
}

bool FakeWindowHost::IsChecked(ControlId id) const { return controls[id].checked; }

void FakeWindowHost::SetProgress(ControlId id, int position) {
  std::lock_guard lock(mutex);
  controls[id].position = position;
  // Keeps the peak, so a bar that went 40, 100, 0 still shows 100 after the run.
  highest_position[id] = std::max(highest_position[id], position);
}

void FakeWindowHost::EnableWindowInput(bool enabled) { window_enabled = enabled; }

void FakeWindowHost::ShowNotice(NoticeSlot slot, const NoticeRequest& request) {
  notices.emplace_back(slot, request);
}

std::optional<std::vector<std::string>> FakeWindowHost::PickFiles() {
  if (next_files.empty()) return std::nullopt;
  std::vector<std::string> answer = std::move(next_files.front());
  next_files.pop_front();
  return answer;
}

std::string FakeWindowHost::PickFolder(std::string_view title) {
  last_folder_title = title;
  // Noted at the moment of picking, since the logic may change it again before the test can look.
  window_enabled_while_picking = window_enabled;
  if (next_folders.empty()) return std::string();
  std::string answer = next_folders.front();
  next_folders.pop_front();
  return answer;
}

void FakeWindowHost::CallOnWindowThread(const std::function<void()>& call) {
  // The call may use SetControlText or SetProgress, which lock again on this thread; that works
  // because the mutex is recursive.
  std::lock_guard lock(mutex);
  ++worker_calls;
  call();
}

void FakeWindowHost::ServeWorkerCallsWhile(const std::function<bool()>& busy, int poll_ms) {
  while (busy()) std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
}

void FakeWindowHost::MessageBoxOk(std::string_view text) {
  messages.emplace_back(text);
  // The slot is emptied before the function runs, so a message box opened inside it does not run
  // it again.
  if (const std::function<void()> inside = std::exchange(inside_next_message_box, {})) inside();
}

bool FakeWindowHost::Fire(MainWindowLogic& logic, WindowTimer timer) {
  // A fired timer stays in the set until the logic stops it, as a repeating timer would.
  if (!timers.contains(timer)) return false;
  logic.OnTimer(timer);
  return true;
}

bool FakeWindowHost::RunTimersUntilIdle(MainWindowLogic& logic, int timeout_ms) {
  const auto deadline_time =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline_time) {
    bool fired = false;
    for (WindowTimer timer : {WindowTimer::kScanWatch, WindowTimer::kBatchWatch,
                              WindowTimer::kTakePath, WindowTimer::kTakePathAndRun}) {
      if (Fire(logic, timer)) fired = true;
    }
    // A whole pass with none of these timers running means idle; false below means the time ran
    // out.
    if (!fired) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::string FakeMasterKeyDialogHost::ControlText(MasterKeyDialogId id) const {
  const auto found = texts.find(id);
  return found == texts.end() ? std::string() : found->second;
}

void FakeMasterKeyDialogHost::SetControlText(MasterKeyDialogId id, std::string_view text) {
  texts[id] = text;
}

}  // namespace kestrune::ui::testing
