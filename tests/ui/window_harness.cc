/*
 * Drives the real main window in tests with its message boxes, file dialogs and input replaced by
 * scripted ones. The harness constructor redirects the environment's folders and installs the
 * recorder, so both are in place before Open builds the window. Open must run before WaitForIdle,
 * which reads the window's timers. Modal windows are handled by polling timers that fire inside
 * the modal's own event loop.
 */
#include "tests/ui/window_harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "tests/support/test_keys.h"

namespace kestrune::ui::testing {

void RecordingPresenter::ShowMessage(QWidget* owner, const QString& text) {
  messages.push_back(text);
  owners.push_back(owner);
}

std::optional<QStringList> ScriptedDialogs::PickFiles(QWidget* owner) {
  (void)owner;
  if (next_files.empty()) return std::nullopt;
  // A queued nullopt also answers as a cancel, so a test can place one between real answers.
  std::optional<QStringList> answer = next_files.front();
  next_files.pop_front();
  return answer;
}

QString ScriptedDialogs::PickFolder(const QString& title) {
  last_folder_title = title;
  if (window != nullptr) owner_was_enabled_during_folder_pick = window->isEnabled();
  if (next_folders.empty()) return QString();
  QString answer = next_folders.front();
  next_folders.pop_front();
  return answer;
}

WindowHarness::WindowHarness() {
  auto& environment = env.faults().environment;
  environment["XDG_DATA_HOME"] = temp / "data";
  environment["XDG_CONFIG_HOME"] = temp / "config";
  environment["HOME"] = temp / "home";
  environment["ProgramData"] = std::nullopt;
  SetMessagePresenter(&messages);
}

WindowHarness::~WindowHarness() {
  // The worker must finish before the window goes, and the recorder stays installed until both are
  // done, so a late message is still recorded.
  worker.WaitForWorker();
  window_.reset();
  SetMessagePresenter(nullptr);
}

CKestruneDlg& WindowHarness::Open(const QStringList& arguments) {
  std::vector<std::string> utf8_arguments;
  for (const QString& argument : arguments) utf8_arguments.push_back(argument.toStdString());
  window_ = std::make_unique<CKestruneDlg>(
      WindowServices{env, worker, masterKey, kestrune::testing::kTestHeaderKey, QIcon(),
                     QByteArray(), std::move(utf8_arguments), &dialogs, nullptr, open_handoff});
  // Set before the window is shown, since PickFolder reads its enabled state through this pointer.
  dialogs.window = window_.get();
  window_->show();
  QApplication::setActiveWindow(window_.get());
  if (!QTest::qWaitForWindowExposed(window_.get())) qWarning("window not exposed");
  return *window_;
}

QString WindowHarness::LastMessage() const {
  return messages.messages.empty() ? QString() : messages.messages.back();
}

bool WindowHarness::WaitForIdle(int timeout_ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeout_ms) {
    // Waiting comes first because qWait runs the event loop, which the watch timers need to tick.
    // An idle worker alone is not enough: the summary comes from a later tick.
    QTest::qWait(20);
    if (!worker.busy() && !window_->TimerRunning(WindowTimer::kScanWatch) &&
        !window_->TimerRunning(WindowTimer::kBatchWatch)) {
      return true;
    }
  }
  return false;
}

void CommitText(QWidget* box, const QString& text) {
  box->setFocus();
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(box, &event);
}

void MoveMouse(QWidget* widget, QPoint position) {
  QMouseEvent move(QEvent::MouseMove, QPointF(position), QPointF(widget->mapToGlobal(position)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

namespace {

QObject& ModalWatches() {
  static QObject watches;
  return watches;
}

}  // namespace

void CancelModalWatches() {
  for (QObject* watch : ModalWatches().children()) delete watch;
}

void OnNextModal(std::function<void(QWidget*)> action, int timeout_ms,
                 std::function<bool(QWidget*)> wanted) {
  auto* poll = new QTimer(&ModalWatches());
  auto elapsed = std::make_shared<QElapsedTimer>();
  elapsed->start();
  QObject::connect(poll, &QTimer::timeout, [poll, elapsed, action, timeout_ms, wanted] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && wanted && !wanted(modal)) modal = nullptr;
    // Keeps polling until a wanted modal appears or time runs out; on timeout the watch ends
    // without calling the action.
    if (modal == nullptr && elapsed->elapsed() < timeout_ms) return;
    // Stopped before the action, which may run events itself and would otherwise re-enter this
    // handler. deleteLater is needed because the timer is still emitting.
    poll->stop();
    poll->deleteLater();
    if (modal != nullptr) action(modal);
  });
  poll->start(10);
}

}  // namespace kestrune::ui::testing
