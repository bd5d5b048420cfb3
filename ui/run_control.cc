// The main window's side of a run: the run button's checks, the watch timers of a scan and a
// batch, the command-line timers and the summary at the end of a batch.
#include <QLineEdit>
#include <QPushButton>

#include "batch/folder_expansion.h"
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
constexpr std::initializer_list<int> kScanInputs = {1009, 1006, 1007, 1011};
constexpr std::initializer_list<int> kBatchInputs = {1009, 1006, 1007, 1000, 1003,
                                                     1001, 1002, 1004, 1005};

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
  if (typed.empty()) {
    MessageBoxOk(this, Utf8(kNoPathGiven));
    return;
  }
  const std::string path = CleanTypedPath(typed);
  SetPathBoxText(path);
  if (path.empty() || !env_.PathExists(path)) {
    MessageBoxOk(this, Utf8(kPathMissing) + Utf8(kSelectionCleared));
    worker_.targetList().ClearTargetList();
    SetFileCountText("0");
    pathEdit_->clear();
    return;
  }

  if (!TakePassword(RunMode::kEncrypt) || !TakePassword(RunMode::kDecrypt)) return;
  const SecretText master_key = services_.masterKey.Get();
  if (runMode_ == RunMode::kEncrypt && !master_key.empty() &&
      passwords_.EncryptPassword() == master_key) {
    MessageBoxOk(this, Utf8(kPasswordIsMasterKey));
    return;
  }
  if (todayStamp_ > inputs_.deadline()) {
    MessageBoxOk(this, Utf8(kDeadlineBeforeToday));
    return;
  }
  if (runMode_ == RunMode::kEncrypt && master_key.empty()) {
    StaticMessage& notice = Notice(runNotice_);
    notice.SetMessage(Utf8(kNoMasterKeyNotice), kWarningDisplayMs,
                      kNoticeRed);
    notice.DoModal();
  }

  RebuildTargetList(env_, path, worker_.targetList(), worker_.scanRoot(), *context_);
  if (worker_.targetList().empty()) {
    MessageBoxOk(this, Utf8(runMode_ == RunMode::kEncrypt ? kNoFilesToEncrypt : kNoFilesToDecrypt));
    return;
  }
  StartTimer(kBatchWatchTimer, 1);
  worker_.scanRoot().clear();
  StartWorkerOrSay();
}

// Reads a password box into its buffer. The box of the current mode must hold a password
// CP932 can express; false (after saying why) when it does not.
bool CKestruneDlg::TakePassword(RunMode box_mode) {
  const bool encrypt = box_mode == RunMode::kEncrypt;
  const std::optional<SecretText> text =
      BoxTextInCp932(encrypt ? encryptPasswordBox_ : decryptPasswordBox_);
  if (text) {
    if (encrypt) {
      passwords_.SetEncryptPassword(text->view());
    } else {
      passwords_.SetDecryptPassword(text->view());
    }
  }
  if (runMode_ != box_mode) return true;
  if (!text) {
    MessageBoxOk(this, Utf8(encrypt ? "暗号化のパスワードに使えない文字が含まれています。"
                                    : "復号化のパスワードに使えない文字が含まれています。"));
    return false;
  }
  if ((encrypt ? passwords_.EncryptPassword() : passwords_.DecryptPassword()).empty()) {
    MessageBoxOk(this, Utf8(encrypt ? kNoEncryptPassword : kNoDecryptPassword));
    return false;
  }
  return true;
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
  MessageBoxOk(this, Utf8("処理を開始できませんでした。\n") + QString::fromStdString(started.message()));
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
      RebuildTargetList(env_, PathBoxText(), worker_.targetList(), worker_.scanRoot(),
                        *context_);
      EvaluateSelection();
      if (id == kTakePathAndRunTimer) OnRun();
      break;
    default:
      break;
  }
}

void CKestruneDlg::SetInputsEnabled(std::initializer_list<int> ids, bool enabled) {
  for (int id : ids) EnableControl(id, enabled);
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
