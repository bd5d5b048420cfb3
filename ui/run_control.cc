// The main window's side of a run: the run button's checks, the watch timers of a scan and a
// batch, the command-line timers and the summary at the end of a batch.
#include <QLineEdit>
#include <QPushButton>

#include "batch/folder_expansion.h"
#include "batch/run_checks.h"
#include "batch/run_summary.h"
#include "batch/run_texts.h"
#include "engine/text.h"
#include "ui/main_window.h"
#include "ui/notice_popup.h"
#include "ui/selection_rules.h"
#include "ui/window_worker_context.h"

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

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

StaticMessage& CKestruneDlg::Notice(std::unique_ptr<StaticMessage>& notice) {
  if (!notice) notice = std::make_unique<StaticMessage>(this);
  return *notice;
}

void CKestruneDlg::OnRun() {
  Notice(runNotice_);
  // Wait for a running worker while serving its displays.
  bridge_.WaitWhile([this] { return worker_.busy(); }, kRunWaitPollMs);
  if (TimerRunning(kScanWatchTimer)) FinishScanWatch();

  const std::string typed = PathBoxText();
  const std::string path = CleanTypedPath(typed);
  if (!typed.empty()) SetPathBoxText(path);
  const GivenPath given[] = {{typed, path}};
  if (const std::optional<RunRefusal> refusal = CheckRunPaths(env_, given)) {
    if (refusal->check != RunCheck::kPathMissing) return SayRefusal(*refusal);
    MessageBoxOk(this, Utf8(kPathMissing) + Utf8(kSelectionCleared));
    worker_.targetList().ClearTargetList();
    SetFileCountText("0");
    pathEdit_->clear();
    return;
  }

  const std::optional<SecretText> password = TakePasswords();
  const SecretText master_key = services_.masterKey.Get();
  const std::string deadline = inputs_.deadline();
  std::optional<std::string_view> password_view;
  if (password) password_view = password->view();
  if (const std::optional<RunRefusal> refusal = CheckRunPassword({.mode = runMode_,
                                                                  .password = password_view,
                                                                  .master_key = master_key.view(),
                                                                  .deadline = deadline,
                                                                  .today = todayStamp_})) {
    return SayRefusal(*refusal);
  }
  if (runMode_ == RunMode::kEncrypt && master_key.empty()) {
    StaticMessage& notice = Notice(runNotice_);
    notice.SetMessage(Utf8(kNoMasterKeyNotice), kWarningDisplayMs, kNoticeRed);
    notice.DoModal();
  }

  RebuildTargetList(env_, path, worker_.targetList(), worker_.scanRoot(), *context_);
  if (const std::optional<RunRefusal> refusal = CheckRunTargets(worker_.targetList())) {
    return SayRefusal(*refusal);
  }
  StartTimer(kBatchWatchTimer, 1);
  worker_.scanRoot().clear();
  StartWorkerOrSay();
}

void CKestruneDlg::SayRefusal(const RunRefusal& refusal) {
  const std::string_view text = RefusalText(refusal.check, runMode_);
  MessageBoxOk(this, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Reads both password boxes into their buffers (a box with a character CP932 lacks leaves its
// buffer as it was). Returns the current mode's box in CP932, or nothing for such a box.
std::optional<SecretText> CKestruneDlg::TakePasswords() {
  std::optional<SecretText> encrypt_text = BoxTextInCp932(encryptPasswordBox_);
  std::optional<SecretText> decrypt_text = BoxTextInCp932(decryptPasswordBox_);
  if (encrypt_text) passwords_.SetEncryptPassword(encrypt_text->view());
  if (decrypt_text) passwords_.SetDecryptPassword(decrypt_text->view());
  return runMode_ == RunMode::kEncrypt ? std::move(encrypt_text) : std::move(decrypt_text);
}

void CKestruneDlg::StartWorkerOrSay() {
  BatchSettings settings;
  settings.mode = runMode_;
  settings.inputs = &inputs_;
  settings.header_key = services_.header_key;
  settings.program_path = env_.ProgramPath();
  settings.diagnostics = services_.diagnostics;
  const Status started = worker_.StartWorker(*context_, settings);
  if (started.ok()) return;
  StopTimer(kScanWatchTimer);
  StopTimer(kBatchWatchTimer);
  MessageBoxOk(this,
               Utf8("処理を開始できませんでした。\n") + QString::fromStdString(started.message()));
}

void CKestruneDlg::OnTimer(int id) {
  switch (id) {
    case kScanWatchTimer:
      OnScanWatch();
      break;
    case kBatchWatchTimer:
      OnBatchWatch();
      break;
    case kTakePathTimer:
    case kTakePathAndRunTimer:
      StopTimer(id);
      RebuildTargetList(env_, PathBoxText(), worker_.targetList(), worker_.scanRoot(), *context_);
      EvaluateSelection();
      if (id == kTakePathAndRunTimer) OnRun();
      break;
    default:
      break;
  }
}

void CKestruneDlg::SetInputsEnabled(std::initializer_list<ControlId> ids, bool enabled) {
  for (ControlId id : ids) EnableControl(id, enabled);
}

void CKestruneDlg::OnScanWatch() {
  StopTimer(kScanWatchTimer);
  if (worker_.busy()) {
    if (inputsEnabled_ == 1) {
      inputsEnabled_ = 0;
      SetInputsEnabled(kScanInputs, false);
    }
    StartTimer(kScanWatchTimer, kWatchPeriodMs);
    return;
  }
  FinishScanWatch();
  EvaluateSelection();
}

// The end of a scan: the inputs come back and the worker's thread is closed.
void CKestruneDlg::FinishScanWatch() {
  StopTimer(kScanWatchTimer);
  inputsEnabled_ = 1;
  worker_.CloseWorkerThread();
  SetInputsEnabled(kScanInputs, true);
}

void CKestruneDlg::OnBatchWatch() {
  StopTimer(kBatchWatchTimer);
  if (worker_.busy()) {
    StartTimer(kBatchWatchTimer, kWatchPeriodMs);
    if (inputsEnabled_ == 1) {
      inputsEnabled_ = 0;
      SetInputsEnabled(kBatchInputs, false);
    }
    return;
  }
  inputsEnabled_ = 1;
  worker_.CloseWorkerThread();
  SetInputsEnabled(kBatchInputs, true);
  SetFileCountText("0");
  pathEdit_->clear();
  pathEdit_->setFocus();
  ShowSummary();
}

void CKestruneDlg::ShowSummary() {
  MessageBoxOk(this, QString::fromStdString(FormatRunSummary(runMode_, worker_.counters())));
}

}  // namespace kestrune::ui
