// MainWindowHost: what the main window's logic asks of a toolkit, in control ids, UTF-8
// texts, RGB colours and named timers. A host makes the controls, forwards their events to
// MainWindowLogic and answers these calls; it decides nothing. The Qt host (ui/qt/) and the
// Win32 host (ui/win32/) implement it, and the rule tests a fake one.
// Thread rule: every call on the window's thread, except CallOnWindowThread, which the worker
// makes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "ui/control_ids.h"
#include "ui/window/window_colours.h"

namespace kestrune::ui {

// What the deadline picker holds.
struct PickedDeadline {
  enum class Kind { kNoDate, kDate, kError };
  Kind kind = Kind::kNoDate;
  LocalDate date;  // for kDate
};

// A notice popup to show: one line of text (UTF-8), its time on screen in milliseconds (0: until
// a close event) and its text colour.
struct NoticeRequest {
  std::string text;
  unsigned display_ms = 0;
  RgbColour text_colour;
};

// The windows' timers, by what they do. A host keys its toolkit's timers by these values.
enum class WindowTimer {
  kScanWatch = 111,        // follows a folder scan to its end
  kBatchWatch = 222,       // follows a batch to its end
  kTakePath = 333,         // takes in the command line's path
  kTakePathAndRun = 444,   // takes in the command line's path and password, then runs
  kOpenHandoffPoll = 555,  // looks, without waiting, for paths a second start handed over
  kOpenGathering = 666,    // the quiet period that ends a gathering of opened paths
  kNotice = 999,           // a notice popup's time on screen
};

// The main window's two process-wide notices: the run button's and the selection's.
enum class NoticeSlot { kRun, kSelection };

class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;

  // Controls by id.
  virtual std::string ControlText(ControlId id) const = 0;
  virtual void SetControlText(ControlId id, std::string_view text) = 0;
  virtual void EnableControl(ControlId id, bool enabled) = 0;
  virtual void ShowControl(ControlId id, bool shown) = 0;
  virtual bool IsChecked(ControlId id) const = 0;
  virtual void SetChecked(ControlId id, bool checked) = 0;
  virtual void FocusControl(ControlId id) = 0;
  // A progress bar's position, 0 to 100.
  virtual void SetProgress(ControlId id, int position) = 0;
  // The whole window takes input or not.
  virtual void EnableWindowInput(bool enabled) = 0;

  // The deadline picker.
  virtual void SetDeadlineNone() = 0;
  virtual PickedDeadline Deadline() const = 0;

  // Window timers: (re)starts `timer` with the period; the host calls MainWindowLogic::OnTimer
  // at each tick until it is stopped.
  virtual void StartTimer(WindowTimer timer, int milliseconds) = 0;
  virtual void StopTimer(WindowTimer timer) = 0;
  virtual bool TimerRunning(WindowTimer timer) const = 0;

  // Modal things; each returns when it has closed.
  // A message box owned by the window: caption "Kestrune", the text, OK only, no icon.
  virtual void MessageBoxOk(std::string_view text) = 0;
  // The notice popup of `slot` (one per slot for the whole process) over the window.
  virtual void ShowNotice(NoticeSlot slot, const NoticeRequest& request) = 0;
  // The system's Open dialog: every name picked, in its order, duplicates kept; nothing when
  // cancelled.
  virtual std::optional<std::vector<std::string>> PickFiles() = 0;
  // The folder browser with this title and no owner; the empty text when cancelled.
  virtual std::string PickFolder(std::string_view title) = 0;
  virtual void RunMasterKeyDialog() = 0;
  virtual void RunAboutBox() = 0;

  // Puts the text on the clipboard, replacing what it held; a busy clipboard is skipped.
  virtual void CopyToClipboard(std::string_view text) = 0;
  // Ends the window's modal run with the cancel result.
  virtual void EndWindow() = 0;

  // The worker's displays: runs `call` on the window's thread and returns when it has run
  // (at once when called there).
  virtual void CallOnWindowThread(const std::function<void()>& call) = 0;
  // Waits on the window's thread while `busy()` holds, serving the worker's calls meanwhile and
  // looking again at least every `poll_ms` milliseconds.
  virtual void ServeWorkerCallsWhile(const std::function<bool()>& busy, int poll_ms) = 0;
};

}  // namespace kestrune::ui
