// CKestruneDlg: the main window, "ケストルーン暗号". It owns the controls (ids in
// ui/control_ids.h), the mode, the dates, the password buffers, and the window's side
// of the worker: the run button's checks, the watch timers, the selection inputs and their
// evaluation. Its members are defined in main_window.cc (layout, start, mode, deadline, closing),
// password_handlers.cc, selection_inputs.cc, selection_evaluation.cc and run_control.cc.
// Thread rule: the window's thread; the worker reaches the four displays only through the
// WorkerBridge. The services must outlive the window.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QStringList>
#include <memory>
#include <ostream>
#include <string>

#include "batch/batch_worker.h"
#include "batch/path_set.h"
#include "batch/run_checks.h"
#include "batch/run_mode.h"
#include "keys/password_buffers.h"
#include "platform/env.h"
#include "ui/control_ids.h"
#include "ui/dialog_framework.h"
#include "ui/session_keys.h"
#include "ui/worker_bridge.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QCheckBox;

namespace kestrune::ui {

class DeadlinePicker;
class FileDialogs;
class StaticMessage;
class WindowWorkerContext;

// The Esc press whose number this is brings the master key button back.
inline constexpr int kEscapeRevealCount = 5;

inline constexpr int kScanWatchTimer = 111;
inline constexpr int kBatchWatchTimer = 222;
inline constexpr int kTakePathTimer = 333;
inline constexpr int kTakePathAndRunTimer = 444;

struct WindowServices {
  Env& env;
  BatchWorker& worker;
  MasterKeyInForce& masterKey;
  std::string header_key;
  QIcon icon;
  QByteArray icon_svg;                  // the icon given to the file-type registration
  QStringList arguments;                // the program's arguments after its own name
  FileDialogs* file_dialogs = nullptr;  // null: the system's dialogs
  std::ostream* diagnostics = nullptr;  // the writer's messages (standard error); may be null
};

class CKestruneDlg : public Dialog {
  Q_OBJECT

 public:
  explicit CKestruneDlg(WindowServices services);
  ~CKestruneDlg() override;

  // Shows `RunMode`'s controls.
  void ApplyMode();
  // Looks at a new selection: mode, focus and the system-file notice.
  void EvaluateSelection();
  // The run button.
  void OnRun();
  // Files dropped on the window (also called by the drop event with the dropped paths).
  void OnDropFiles(const std::vector<std::string>& paths);
  void OnBrowseFile();
  void OnBrowseFolder();
  // The cancel command: closes unless a worker runs.
  void reject() override;

  RunMode runMode() const { return runMode_; }
  const std::string& todayStamp() const { return todayStamp_; }
  std::string deadlineStamp() const { return inputs_.deadline(); }
  int escapeCount() const { return escapeCount_; }
  const PasswordBuffers& passwords() const { return passwords_; }
  // The two notices, made when first needed (null before).
  StaticMessage* runNotice() const { return runNotice_.get(); }
  StaticMessage* selectionNotice() const { return selectionNotice_.get(); }

 protected:
  void OnTimer(int id) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // main_window.cc
  void CreateControls();
  void ApplyColours();
  void OnInitDialog();
  void SetModeFromBox(QPushButton* box, RunMode mode);
  void OnModeEncrypt();
  void OnModeDecrypt();
  void OnDeadlineChanged();
  void OnCloseCommand(bool escape_key);
  void OnMasterKeyButton();
  void ShowAboutBox();

  // password_handlers.cc
  void ConnectPasswordHandlers();
  void OnAutoGenerate();
  void CopyPasswordToClipboard();
  // The box's text in CP932, or nothing when a character has no CP932 form.
  std::optional<SecretText> BoxTextInCp932(const QLineEdit* box) const;

  // run_control.cc
  void OnScanWatch();
  void OnBatchWatch();
  void SetInputsEnabled(std::initializer_list<ControlId> ids, bool enabled);
  void ShowSummary();
  StaticMessage& Notice(std::unique_ptr<StaticMessage>& notice);
  void StartWorkerOrSay();
  std::optional<SecretText> TakePasswords();
  void SayRefusal(const RunRefusal& refusal);
  void FinishScanWatch();

  // selection_inputs.cc
  void StartFolderScan(const std::string& folder);
  void ShowSelection(const QString& count_text);

  // helpers
  std::string PathBoxText() const;
  void SetPathBoxText(const std::string& path);
  void SetFileCountText(const QString& text);

  WindowServices services_;
  Env& env_;
  BatchWorker& worker_;
  FileDialogs& file_dialogs_;

  RunMode runMode_ = RunMode::kEncrypt;
  std::string todayStamp_;
  int escapeCount_ = 1;
  int inputsEnabled_ = 1;
  bool autoGenerateBusy_ = false;
  int protectedCount_ = 0;
  int plainCount_ = 0;

  PasswordBuffers passwords_;
  WindowBatchInputs inputs_;
  PathSet pathSet_;
  WorkerBridge bridge_;
  std::unique_ptr<WindowWorkerContext> context_;
  std::unique_ptr<StaticMessage> runNotice_;
  std::unique_ptr<StaticMessage> selectionNotice_;

  QPushButton* encryptBox_ = nullptr;
  QPushButton* autoGenerate_ = nullptr;
  QCheckBox* clipboardBox_ = nullptr;
  QPushButton* decryptBox_ = nullptr;
  DeadlinePicker* deadline_ = nullptr;
  QLineEdit* fileCountBox_ = nullptr;
  QLineEdit* pathEdit_ = nullptr;
  QLineEdit* encryptPasswordBox_ = nullptr;
  QLineEdit* decryptPasswordBox_ = nullptr;
  QProgressBar* fileProgress_ = nullptr;
  QProgressBar* overallProgress_ = nullptr;
};

}  // namespace kestrune::ui
