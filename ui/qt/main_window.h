// CKestruneDlg: the Qt host of the main window, "ケストルーン暗号". It makes the controls from
// the window's layout (ui/window/dialog_layouts.h), forwards their events to the
// MainWindowLogic it owns and answers the logic's MainWindowHost calls; every rule is the
// logic's.
// Thread rule: the window's thread; the worker reaches the four displays only through the
// WorkerBridge. The services must outlive the window.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QStringList>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "batch/batch_worker.h"
#include "ui/control_ids.h"
#include "ui/qt/dialog_framework.h"
#include "ui/qt/worker_bridge.h"
#include "ui/window/main_window_logic.h"
#include "ui/window/session_keys.h"

class QLineEdit;

namespace kestrune::ui {

class DeadlinePicker;
class FileDialogs;
class StaticMessage;

struct WindowServices {
  Env& env;
  BatchWorker& worker;
  MasterKeyInForce& masterKey;
  std::string header_key;
  QIcon icon;
  QByteArray icon_svg;  // the icon given to the file-type registration
  // The program's arguments after its own name, UTF-8 (the window takes them over).
  std::vector<std::string> arguments;
  FileDialogs* file_dialogs = nullptr;  // null: the system's dialogs
  std::ostream* diagnostics = nullptr;  // the writer's messages (standard error); may be null
  OpenHandoffListener* open_handoff = nullptr;  // second starts' `--open` paths; may be null
};

class CKestruneDlg : public Dialog, private MainWindowHost {
  Q_OBJECT

 public:
  explicit CKestruneDlg(WindowServices services);
  ~CKestruneDlg() override;

  // The logic's operations and state, for the program's own callers and the tests.
  void OnRun() { logic_.OnRun(); }
  void OnDropFiles(const std::vector<std::string>& paths) { logic_.OnDropFiles(paths); }
  RunMode run_mode() const { return logic_.run_mode(); }
  const std::string& todayStamp() const { return logic_.todayStamp(); }
  std::string deadlineStamp() const { return logic_.deadlineStamp(); }
  int escapeCount() const { return logic_.escapeCount(); }
  const PasswordBuffers& passwords() const { return logic_.passwords(); }
  // The two notices, made when first shown (null before).
  StaticMessage* runNotice() const { return runNotice_.get(); }
  StaticMessage* selectionNotice() const { return selectionNotice_.get(); }

  // The cancel command.
  void reject() override;
  bool TimerRunning(WindowTimer timer) const override {
    return Dialog::TimerRunning(static_cast<int>(timer));
  }

 protected:
  void OnTimer(int id) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUpControls();
  void ApplyColours();
  void ConnectEvents();

  // MainWindowHost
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
  void StartTimer(WindowTimer timer, int milliseconds) override {
    Dialog::StartTimer(static_cast<int>(timer), milliseconds);
  }
  void StopTimer(WindowTimer timer) override { Dialog::StopTimer(static_cast<int>(timer)); }
  void MessageBoxOk(std::string_view text) override;
  void ShowNotice(NoticeSlot slot, const NoticeRequest& request) override;
  std::optional<std::vector<std::string>> PickFiles() override;
  std::string PickFolder(std::string_view title) override;
  void RunMasterKeyDialog() override;
  void RunAboutBox() override;
  void CopyToClipboard(std::string_view text) override;
  void EndWindow() override;
  void CallOnWindowThread(const std::function<void()>& call) override { bridge_.Call(call); }
  void ServeWorkerCallsWhile(const std::function<bool()>& busy, int poll_ms) override {
    bridge_.WaitWhile(busy, poll_ms);
  }

  WindowServices services_;
  FileDialogs& file_dialogs_;
  WorkerBridge bridge_;
  std::unique_ptr<StaticMessage> runNotice_;
  std::unique_ptr<StaticMessage> selectionNotice_;
  DeadlinePicker* deadline_ = nullptr;
  QLineEdit* encrypt_password_box_ = nullptr;
  // Made last: its OnInitDialog runs on the controls above.
  MainWindowLogic logic_;
};

}  // namespace kestrune::ui
