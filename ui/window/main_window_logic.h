// MainWindowLogic: every rule of the main window, "ケストルーン暗号", written once over a
// MainWindowHost: its opening state, the mode pair and ApplyMode, the deadline, Esc and closing,
// the password boxes with the generator and the clipboard hand-off, the selection inputs and
// their evaluation, the gathering of opened paths (`--open`, a second start's hand-off), and the
// run control (the run button's checks, the two watch timers, the two command-line timers, the
// summary). The host forwards its events here.
// Thread rule: the window's thread; the worker reaches the displays only through
// worker_displays(), which the host carries into the window's thread. The host and the settings'
// services must outlive the logic.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch/batch_worker.h"
#include "batch/path_set.h"
#include "batch/run_checks.h"
#include "batch/run_mode.h"
#include "keys/password_buffers.h"
#include "platform/env.h"
#include "platform/open_handoff.h"
#include "ui/window/session_keys.h"
#include "ui/window/window_host.h"

namespace kestrune::ui {

class WindowDisplays;

// The Esc press whose number this is brings the master key button back.
inline constexpr int kEscapeRevealCount = 5;

// The widest text a person may type into the path box (TypedWidth: a double-byte character
// counts as two).
inline constexpr std::size_t kMaxTypedPathWidth = 256;

// Opened paths (`--open`, a second start's hand-off) arriving with less than this between them
// make one selection.
inline constexpr int kOpenGatheringQuietMs = 300;
// How often the window looks for a hand-off.
inline constexpr int kOpenHandoffPollMs = 50;

struct MainWindowSettings {
  Env& env;
  BatchWorker& worker;
  MasterKeyInForce& masterKey;
  std::string header_key;
  // The program's arguments after its own name, UTF-8; a password among them is wiped once
  // the boxes have it.
  std::vector<std::string> arguments;
  std::ostream* diagnostics = nullptr;  // the writer's messages (standard error); may be null
  // Where second starts hand their `--open` paths over; null: none do.
  OpenHandoffListener* open_handoff = nullptr;
};

class MainWindowLogic {
 public:
  MainWindowLogic(MainWindowHost& host, MainWindowSettings settings);
  ~MainWindowLogic();

  // Events, forwarded by the host.
  // The window's controls exist: its opening state and the command line.
  void OnInitDialog();
  // A click on a button or a check box (the box already shows its new state).
  void OnCommand(ControlId id);
  void OnTextChanged(ControlId id);
  void OnFocusLost(ControlId id);
  void OnDeadlineChanged();
  void OnTimer(WindowTimer timer);
  // Files dropped on the window, in drop order.
  void OnDropFiles(const std::vector<std::string>& paths);
  // The cancel command: Esc (`escape_key`), the close box, the system menu's close, button
  // 1008. Esc never closes; the others close unless a worker runs.
  void OnCloseCommand(bool escape_key);
  // The About item of the window's menu.
  void OnAboutCommand();

  // Shows RunMode's controls.
  void ApplyMode();
  // Looks at a new selection: mode, focus and the system-file notice.
  void EvaluateSelection();
  // The run button.
  void OnRun();
  void OnBrowseFile();
  void OnBrowseFolder();

  RunMode run_mode() const { return run_mode_; }
  const std::string& todayStamp() const { return todayStamp_; }
  std::string deadlineStamp() const { return inputs_.deadline(); }
  int escapeCount() const { return escapeCount_; }
  const PasswordBuffers& passwords() const { return passwords_; }
  // The four displays the worker writes (file count, current name, the two bars).
  WorkerContext& worker_displays();

 private:
  void SetModeFromBox(ControlId box, RunMode mode);
  void OnAutoGenerate();
  void CopyPasswordToClipboard();
  // The box's text in CP932, or nothing when a character has no CP932 form.
  std::optional<SecretText> BoxTextInCp932(ControlId box) const;
  void ReadPasswordBox(ControlId box);

  void OnScanWatch();
  void OnBatchWatch();
  void FinishScanWatch();
  void SetInputsEnabled(std::initializer_list<ControlId> ids, bool enabled);
  void ShowSummary();
  void StartWorkerOrSay();
  std::optional<SecretText> TakePasswords();
  void SayRefusal(const RunRefusal& refusal);

  void StartFolderScan(const std::string& folder);
  void ShowSelection(const std::string& count_text);

  // Counts the event handlers running: a timer that fires while one is running fires inside a
  // modal window it opened (a message box, a notice, a dialog).
  class HandlingEvent {
   public:
    explicit HandlingEvent(int& count) : count_(++count) {}
    ~HandlingEvent() { --count_; }
    HandlingEvent(const HandlingEvent&) = delete;
    HandlingEvent& operator=(const HandlingEvent&) = delete;

   private:
    int& count_;
  };

  void OnOpenHandoffPoll();
  // Adds opened paths to the gathering and (re)starts its quiet period.
  void GatherOpenedPaths(const std::vector<std::string>& paths);
  void OnOpenGatheringQuiet();

  MainWindowHost& host_;
  MainWindowSettings settings_;
  Env& env_;
  BatchWorker& worker_;

  RunMode run_mode_ = RunMode::kEncrypt;
  std::string todayStamp_;
  int escapeCount_ = 1;
  int inputsEnabled_ = 1;
  bool autoGenerateBusy_ = false;
  int protectedCount_ = 0;
  int plainCount_ = 0;

  PasswordBuffers passwords_;
  WindowBatchInputs inputs_;
  PathSet path_set_;
  std::vector<std::string> gathered_paths_;
  int events_running_ = 0;
  std::unique_ptr<WindowDisplays> displays_;
};

}  // namespace kestrune::ui
