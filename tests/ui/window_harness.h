// WindowHarness: the main window on a FaultEnv whose data, config and home folders are a
// fresh temporary folder, with message boxes recorded and the file dialogs answered by the
// test. Plus helpers to type text the way a person does and to act on the next modal window.
#pragma once

#include <QLineEdit>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "batch/batch_worker.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "ui/qt/dialog_framework.h"
#include "ui/qt/file_dialogs.h"
#include "ui/qt/main_window.h"
#include "ui/window/session_keys.h"

namespace kestrune::ui::testing {

class RecordingPresenter final : public MessagePresenter {
 public:
  void ShowMessage(QWidget* owner, const QString& text) override;
  std::vector<QString> messages;
  std::vector<QWidget*> owners;
};

class ScriptedDialogs final : public FileDialogs {
 public:
  std::optional<QStringList> PickFiles(QWidget* owner) override;
  QString PickFolder(const QString& title) override;
  std::deque<std::optional<QStringList>> next_files;  // nothing left: cancelled
  std::deque<QString> next_folders;                   // nothing left: cancelled
  QString last_folder_title;
  bool owner_was_enabled_during_folder_pick = true;
  QWidget* window = nullptr;
};

class WindowHarness {
 public:
  WindowHarness();
  ~WindowHarness();

  // Makes and shows the window with these program arguments.
  CKestruneDlg& Open(const QStringList& arguments = {});
  CKestruneDlg& window() { return *window_; }
  template <class Widget>
  Widget* Find(const char* name) {
    return window_->findChild<Widget*>(QString::fromLatin1(name));
  }
  // The last message shown, or the empty text.
  QString LastMessage() const;
  // Waits until the batch or scan has ended and its watch timer has run.
  bool WaitForIdle(int timeout_ms = 20000);

  kestrune::testing::TempFolder temp;
  FaultEnv env{DefaultEnv()};
  BatchWorker worker{env};
  MasterKeyInForce masterKey;
  RecordingPresenter messages;
  ScriptedDialogs dialogs;
  OpenHandoffListener* open_handoff = nullptr;  // given to the window Open makes

 private:
  std::unique_ptr<CKestruneDlg> window_;
};

// Text as an input method commits it (keyClicks cannot send characters beyond Latin-1).
void CommitText(QWidget* box, const QString& text);
// The mouse moving (no button held) to `position` in the widget, as the window system says it.
void MoveMouse(QWidget* widget, QPoint position);
// Calls `action` with the next modal window to appear, from inside its modal run.
void OnNextModal(std::function<void(QWidget*)> action, int timeout_ms = 10000,
                 std::function<bool(QWidget*)> wanted = {});
// Drops every watch of OnNextModal still waiting (call it when a test ends).
void CancelModalWatches();
// The same for the next modal window of class Modal; others are passed by.
template <class Modal>
void OnNextModalOf(std::function<void(Modal*)> action, int timeout_ms = 10000) {
  OnNextModal([action](QWidget* modal) { action(qobject_cast<Modal*>(modal)); }, timeout_ms,
              [](QWidget* modal) { return qobject_cast<Modal*>(modal) != nullptr; });
}

}  // namespace kestrune::ui::testing
