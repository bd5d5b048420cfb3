// The main window's side of a run: the run button's checks, the watch timers of a scan and a
// batch, the command-line timers and the summary at the end of a batch.
#include "batch/folder_expansion.h"
#include "batch/run_checks.h"
#include "texts/run_wording.h"
#include "texts/text_catalogue.h"
#include "ui/window/main_window_logic.h"
#include "ui/window/notice_logic.h"
#include "ui/window/selection_rules.h"

namespace kestrune::ui {
namespace {

constexpr int kWatchPeriodMs = 100;
constexpr int kRunWaitPollMs = 100;

// The controls a scan disables, and those a batch disables (the master key button too, so a
// key is never saved while files are being converted).
constexpr std::initializer_list<ControlId> kScanInputs = {
    ControlId::kRunButton, ControlId::kBrowseFiles, ControlId::kBrowseFolder, ControlId::kPathEdit};
constexpr std::initializer_list<ControlId> kBatchInputs = {
    ControlId::kRunButton,     ControlId::kBrowseFiles, ControlId::kBrowseFolder,
    ControlId::kEncryptMode,   ControlId::kDecryptMode, ControlId::kAutoGenerate,
    ControlId::kClipboardCopy, ControlId::kDeadline,    ControlId::kMasterKeyButton};

}  // namespace

void MainWindowLogic::OnRun() {
  // Wait for a running worker while serving its displays.
  host_.ServeWorkerCallsWhile([this] { return worker_.busy(); }, kRunWaitPollMs);
  if (host_.TimerRunning(WindowTimer::kScanWatch)) FinishScanWatch();

  const std::string typed = host_.ControlText(ControlId::kPathEdit);
  const std::string path = CleanTypedPath(typed);
  if (!typed.empty()) host_.SetControlText(ControlId::kPathEdit, path);
  const GivenPath given[] = {{typed, path}};
  if (const std::optional<RunRefusal> refusal = CheckRunPaths(env_, given)) {
    if (refusal->check != RunCheck::kPathMissing) return SayRefusal(*refusal);
    host_.MessageBoxOk(
        std::string(Text(TextId::kPathMissing)).append(Text(TextId::kSelectionCleared)));
    worker_.target_list().ClearTargetList();
    host_.SetControlText(ControlId::kFileCount, "0");
    host_.SetControlText(ControlId::kPathEdit, "");
    return;
  }

  const std::optional<SecretText> password = TakePasswords();
  const SecretText master_key = settings_.masterKey.Get();
  const std::string deadline = inputs_.deadline();
  std::optional<std::string_view> password_view;
  if (password) password_view = password->view();
  if (const std::optional<RunRefusal> refusal = CheckRunPassword({.mode = run_mode_,
                                                                  .password = password_view,
                                                                  .master_key = master_key.view(),
                                                                  .deadline = deadline,
                                                                  .today = todayStamp_})) {
    return SayRefusal(*refusal);
  }
  if (run_mode_ == RunMode::kEncrypt && master_key.empty()) {
    host_.ShowNotice(NoticeSlot::kRun, {std::string(Text(TextId::kNoMasterKeyNotice)),
                                        kWarningDisplayMs, kNoticeRed});
  }

  RebuildTargetList(env_, path, worker_.target_list(), worker_.scanRoot(), worker_displays());
  if (const std::optional<RunRefusal> refusal = CheckRunTargets(worker_.target_list())) {
    return SayRefusal(*refusal);
  }
  host_.StartTimer(WindowTimer::kBatchWatch, 1);
  worker_.scanRoot().clear();
  StartWorkerOrSay();
}

void MainWindowLogic::SayRefusal(const RunRefusal& refusal) {
  host_.MessageBoxOk(RefusalText(refusal.check, run_mode_));
}

// Reads both password boxes into their buffers (a box with a character CP932 lacks leaves its
// buffer as it was). Returns the current mode's box in CP932, or nothing for such a box.
std::optional<SecretText> MainWindowLogic::TakePasswords() {
  std::optional<SecretText> encrypt_text = BoxTextInCp932(ControlId::kEncryptPassword);
  std::optional<SecretText> decrypt_text = BoxTextInCp932(ControlId::kDecryptPassword);
  if (encrypt_text) passwords_.SetEncryptPassword(encrypt_text->view());
  if (decrypt_text) passwords_.SetDecryptPassword(decrypt_text->view());
  return run_mode_ == RunMode::kEncrypt ? std::move(encrypt_text) : std::move(decrypt_text);
}

void MainWindowLogic::StartWorkerOrSay() {
  BatchSettings settings;
  settings.mode = run_mode_;
  settings.inputs = &inputs_;
  settings.header_key = settings_.header_key;
  settings.program_path = env_.ProgramPath();
  const Status started = worker_.StartWorker(worker_displays(), settings);
  if (started.ok()) return;
  host_.StopTimer(WindowTimer::kScanWatch);
  host_.StopTimer(WindowTimer::kBatchWatch);
  host_.MessageBoxOk(std::string(Text(TextId::kCannotStartWork)) + started.message());
}

void MainWindowLogic::OnTimer(WindowTimer timer) {
  // The gathering's own timers may fire inside another event's modal window.
  if (timer == WindowTimer::kOpenHandoffPoll) return OnOpenHandoffPoll();
  if (timer == WindowTimer::kOpenGathering) return OnOpenGatheringQuiet();
  const HandlingEvent handling(events_running_);
  switch (timer) {
    case WindowTimer::kScanWatch:
      OnScanWatch();
      break;
    case WindowTimer::kBatchWatch:
      OnBatchWatch();
      break;
    case WindowTimer::kTakePath:
    case WindowTimer::kTakePathAndRun:
      host_.StopTimer(timer);
      RebuildTargetList(env_, host_.ControlText(ControlId::kPathEdit), worker_.target_list(),
                        worker_.scanRoot(), worker_displays());
      EvaluateSelection();
      if (timer == WindowTimer::kTakePathAndRun) OnRun();
      break;
    default:
      break;
  }
}

void MainWindowLogic::SetInputsEnabled(std::initializer_list<ControlId> ids, bool enabled) {
  for (ControlId id : ids) host_.EnableControl(id, enabled);
}

void MainWindowLogic::OnScanWatch() {
  host_.StopTimer(WindowTimer::kScanWatch);
  if (worker_.busy()) {
    if (inputsEnabled_ == 1) {
      inputsEnabled_ = 0;
      SetInputsEnabled(kScanInputs, false);
    }
    host_.StartTimer(WindowTimer::kScanWatch, kWatchPeriodMs);
    return;
  }
  FinishScanWatch();
  EvaluateSelection();
}

// The end of a scan: the inputs come back and the worker's thread is closed.
void MainWindowLogic::FinishScanWatch() {
  host_.StopTimer(WindowTimer::kScanWatch);
  inputsEnabled_ = 1;
  worker_.CloseWorkerThread();
  SetInputsEnabled(kScanInputs, true);
}

void MainWindowLogic::OnBatchWatch() {
  host_.StopTimer(WindowTimer::kBatchWatch);
  if (worker_.busy()) {
    host_.StartTimer(WindowTimer::kBatchWatch, kWatchPeriodMs);
    if (inputsEnabled_ == 1) {
      inputsEnabled_ = 0;
      SetInputsEnabled(kBatchInputs, false);
    }
    return;
  }
  inputsEnabled_ = 1;
  worker_.CloseWorkerThread();
  SetInputsEnabled(kBatchInputs, true);
  host_.SetControlText(ControlId::kFileCount, "0");
  host_.SetControlText(ControlId::kPathEdit, "");
  host_.FocusControl(ControlId::kPathEdit);
  ShowSummary();
}

void MainWindowLogic::ShowSummary() {
  host_.MessageBoxOk(FormatRunSummary(run_mode_, worker_.counters()));
}

}  // namespace kestrune::ui
