// CKestruneDlg: the main window, "ケストルーン暗号". It owns the controls of dialog 102, the
// mode, the dates, the password buffers, and the window's side of the worker:
// the run button's checks, the watch timers, the selection inputs and their evaluation.
// Its members are defined in main_window.cc (layout, start, mode, deadline, closing),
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
#include "batch/run_mode.h"
#include "keys/password_buffers.h"
#include "platform/env.h"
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
  QByteArray icon_svg;            // the icon given to the file-type registration
  QStringList arguments;          // the program's arguments after its own name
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
  void SetInputsEnabled(std::initializer_list<int> ids, bool enabled);
  void ShowSummary();
  StaticMessage& Notice(std::unique_ptr<StaticMessage>& notice);
  void StartWorkerOrSay();
  [[nodiscard]] bool TakePassword(RunMode box_mode);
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

  QPushButton* encryptBox_ = nullptr;    // 1000
  QPushButton* autoGenerate_ = nullptr;  // 1001
  QCheckBox* clipboardBox_ = nullptr;    // 1002
  QPushButton* decryptBox_ = nullptr;    // 1003
  DeadlinePicker* deadline_ = nullptr;   // 1004
  QLineEdit* fileCountBox_ = nullptr;    // 1010
  QLineEdit* pathEdit_ = nullptr;        // 1011
  QLineEdit* encryptPasswordBox_ = nullptr;  // 1012
  QLineEdit* decryptPasswordBox_ = nullptr;  // 1013
  QProgressBar* fileProgress_ = nullptr;     // 1015
  QProgressBar* overallProgress_ = nullptr;  // 1016
};

}  // namespace kestrune::ui
