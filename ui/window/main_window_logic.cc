// The main window's opening state, the mode pair, the deadline, closing and the About item.
#include "ui/window/main_window_logic.h"

#include <cstdio>

#include "engine/psw_format.h"
#include "platform/secure_wipe.h"
#include "texts/text_catalogue.h"
#include "ui/window/open_command.h"
#include "ui/window/window_displays.h"

namespace kestrune::ui {
namespace {

// The local time as "%04d%02d%02d%02d%02d%02d".
std::string LocalTimeDigits(const LocalDateTime& now) {
  // Fourteen digits and the terminator fit with room to spare; 5 March 2024, 09:07:02 becomes
  // "20240305090702".
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", now.date.year, now.date.month,
                now.date.day, now.hour, now.minute, now.second);
  return digits;
}

}  // namespace

// Members initialise in the order the class declares them. settings_ takes over the parameter
// first, so env_, worker_, inputs_ and displays_ read from settings_ and not from the moved-from
// parameter; passwords_ is declared before inputs_, which is handed it.
MainWindowLogic::MainWindowLogic(MainWindowHost& host, MainWindowSettings settings)
    : host_(host),
      settings_(std::move(settings)),
      env_(settings_.env),
      worker_(settings_.worker),
      inputs_(passwords_, settings_.masterKey),
      displays_(std::make_unique<WindowDisplays>(host, settings_.diagnostics)) {}

// Defined here because the header only forward-declares WindowDisplays, and the unique_ptr needs
// the complete type to delete it.
MainWindowLogic::~MainWindowLogic() = default;

WorkerContext& MainWindowLogic::worker_displays() { return *displays_; }

void MainWindowLogic::OnInitDialog() {
  host_.ShowControl(ControlId::kOkButton, false);
  // Either the master key button or the two progress bars are hidden, depending on whether a key
  // is in force. OnCloseCommand can later bring the button back and hide the bars.
  if (settings_.masterKey.set()) {
    host_.ShowControl(ControlId::kMasterKeyButton, false);
  } else {
    host_.ShowControl(ControlId::kFileProgress, false);
    host_.ShowControl(ControlId::kOverallProgress, false);
  }
  host_.ShowControl(ControlId::kExitButton, false);
  host_.SetChecked(ControlId::kEncryptMode, true);
  run_mode_ = RunMode::kEncrypt;
  host_.SetChecked(ControlId::kDecryptMode, false);
  // Reads run_mode_, so it has to come after the assignment above.
  ApplyMode();
  host_.SetChecked(ControlId::kAutoGenerate, false);
  host_.SetChecked(ControlId::kClipboardCopy, true);
  host_.ShowControl(ControlId::kClipboardCopy, false);
  host_.SetDeadlineNone();
  inputs_.SetDeadline(kNoDeadline);
  // The first eight digits are the date: "20240305090702" gives "20240305", the same form
  // OnDeadlineChanged builds for a picked date.
  todayStamp_ = LocalTimeDigits(env_.Now()).substr(0, 8);
  inputs_.SetToday(todayStamp_);
  host_.SetControlText(ControlId::kFileCount, "0");
  host_.FocusControl(ControlId::kPathEdit);
  std::vector<std::string>& arguments = settings_.arguments;
  // The open command is tested before the argument counts, so its arguments are not mistaken for a
  // path and a password. With no arguments, or more than two in another form, the boxes stay as
  // they are.
  if (const std::optional<std::vector<std::string>> opened = OpenCommandPaths(arguments)) {
    GatherOpenedPaths(*opened);  // none: as the plain form without a path
  } else if (arguments.size() == 1) {
    host_.SetControlText(ControlId::kPathEdit, arguments[0]);
    // A timer rather than a direct call leaves the taking of the path to a later event, after the
    // opening state is complete.
    host_.StartTimer(WindowTimer::kTakePath, 1);
  } else if (arguments.size() == 2) {
    host_.SetControlText(ControlId::kPathEdit, arguments[0]);
    // Both boxes get the password because ApplyMode shows just one of them, and the mode can still
    // change once the path is looked at.
    host_.SetControlText(ControlId::kEncryptPassword, arguments[1]);
    host_.SetControlText(ControlId::kDecryptPassword, arguments[1]);
    SecureWipe(arguments[1]);
    host_.StartTimer(WindowTimer::kTakePathAndRun, 1);
  }
  if (settings_.open_handoff != nullptr) {
    host_.StartTimer(WindowTimer::kOpenHandoffPoll, kOpenHandoffPollMs);
  }
}

void MainWindowLogic::OnCommand(ControlId id) {
  // Stays raised until the handler returns, including while a dialog opened from a case is up. The
  // exit button's case nests a second guard in OnCloseCommand; each guard takes back its own
  // count.
  const HandlingEvent handling(events_running_);
  switch (id) {
    case ControlId::kEncryptMode:
      SetModeFromBox(ControlId::kEncryptMode, RunMode::kEncrypt);
      break;
    case ControlId::kDecryptMode:
      SetModeFromBox(ControlId::kDecryptMode, RunMode::kDecrypt);
      break;
    case ControlId::kAutoGenerate:
      OnAutoGenerate();
      break;
    case ControlId::kClipboardCopy:
      CopyPasswordToClipboard();
      break;
    case ControlId::kMasterKeyButton:
      // The batch's watch disables the button; this also covers a click queued before it did.
      if (!worker_.busy()) host_.RunMasterKeyDialog();
      break;
    case ControlId::kBrowseFiles:
      OnBrowseFile();
      break;
    case ControlId::kBrowseFolder:
      OnBrowseFolder();
      break;
    case ControlId::kExitButton:
      OnCloseCommand(false);
      break;
    case ControlId::kRunButton:
      OnRun();
      break;
    default:  // the hidden OK button (Enter) does nothing
      break;
  }
}

void MainWindowLogic::ApplyMode() {
  // A mode that is neither of the two leaves the controls as they were.
  if (run_mode_ != RunMode::kEncrypt && run_mode_ != RunMode::kDecrypt) return;
  const bool encrypt = run_mode_ == RunMode::kEncrypt;
  host_.ShowControl(ControlId::kEncryptMarker, encrypt);
  host_.ShowControl(ControlId::kDecryptMarker, !encrypt);
  // The deadline is greyed out in decrypt mode, not hidden like the other encrypt controls, and
  // its value is left alone.
  host_.EnableControl(ControlId::kDeadline, encrypt);
  host_.SetControlText(ControlId::kPasswordCaption,
                       encrypt ? Text(TextId::kEncryptCaption) : Text(TextId::kDecryptCaption));
  host_.ShowControl(ControlId::kEncryptPassword, encrypt);
  host_.ShowControl(ControlId::kDecryptPassword, !encrypt);
  host_.ShowControl(ControlId::kAutoGenerate, encrypt);
}

// The mode boxes are a pair that always shows one mode: `box` (standing for `mode`) decides,
// checked or not, and the other box takes the opposite state.
void MainWindowLogic::SetModeFromBox(ControlId box, RunMode mode) {
  const bool encrypt_box = box == ControlId::kEncryptMode;
  const ControlId other = encrypt_box ? ControlId::kDecryptMode : ControlId::kEncryptMode;
  const RunMode other_mode = encrypt_box ? RunMode::kDecrypt : RunMode::kEncrypt;
  const bool checked = host_.IsChecked(box);
  host_.SetChecked(other, !checked);
  // Clicking the box of the current mode switches too: in encrypt mode a click unchecks the
  // encrypt box, so the decrypt box is checked and the mode becomes kDecrypt.
  run_mode_ = checked ? mode : other_mode;
  ApplyMode();
}

void MainWindowLogic::OnDeadlineChanged() {
  const PickedDeadline picked = host_.Deadline();
  switch (picked.kind) {
    case PickedDeadline::Kind::kNoDate:
      inputs_.SetDeadline(kNoDeadline);
      break;
    case PickedDeadline::Kind::kDate: {
      // Holds the eight digits of a four-digit year, month and day, zero-padded: 5 March 2024
      // gives "20240305".
      char stamp[16];
      std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", picked.date.year, picked.date.month,
                    picked.date.day);
      inputs_.SetDeadline(stamp);
      break;
    }
    // When the picker cannot be read, the deadline set before stays in force.
    case PickedDeadline::Kind::kError:
      break;
  }
}

void MainWindowLogic::OnCloseCommand(bool escape_key) {
  const HandlingEvent handling(events_running_);
  // The count starts at 1 and is compared before it is raised: four Esc presses bring it to 5, and
  // the fifth finds 5 and reveals the button. That press raises it to 6, so later ones don't
  // repeat the change.
  if (escapeCount_ == kEscapeRevealCount) {
    host_.ShowControl(ControlId::kMasterKeyButton, true);
    host_.ShowControl(ControlId::kFileProgress, false);
    host_.ShowControl(ControlId::kOverallProgress, false);
  }
  if (escape_key) {
    ++escapeCount_;
    return;
  }
  // The request is dropped here, not remembered for when the worker finishes.
  if (worker_.busy()) return;
  host_.EndWindow();
}

void MainWindowLogic::OnAboutCommand() {
  const HandlingEvent handling(events_running_);
  // The guard above lives until this returns, so a timer firing behind the About box finds
  // events_running_ above zero.
  host_.RunAboutBox();
}

}  // namespace kestrune::ui
