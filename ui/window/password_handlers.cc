// The password boxes, the auto-generate box and the clipboard hand-off of the main window.
#include "keys/password_generator.h"
#include "platform/secure_wipe.h"
#include "texts/text_catalogue.h"
#include "ui/window/main_window_logic.h"
#include "ui/window/typed_text.h"

namespace kestrune::ui {

// Each buffer follows its box. A text with a character CP932 cannot hold leaves the buffer as
// it was; the run button refuses such a text.
void MainWindowLogic::OnTextChanged(ControlId id) {
  if (id == ControlId::kEncryptPassword || id == ControlId::kDecryptPassword) ReadPasswordBox(id);
}

void MainWindowLogic::ReadPasswordBox(ControlId box) {
  std::optional<SecretText> text = BoxTextInCp932(box);
  if (!text) return;
  if (box == ControlId::kEncryptPassword) {
    passwords_.SetEncryptPassword(text->view());
  } else {
    passwords_.SetDecryptPassword(text->view());
  }
}

void MainWindowLogic::OnFocusLost(ControlId id) {
  const HandlingEvent handling(events_running_);
  if (id == ControlId::kEncryptPassword) CopyPasswordToClipboard();
}

std::optional<SecretText> MainWindowLogic::BoxTextInCp932(ControlId box) const {
  std::string typed = host_.ControlText(box);
  std::optional<SecretText> encoded = EncodeTypedText(env_, typed, "CP932");
  SecureWipe(typed);
  return encoded;
}

void MainWindowLogic::OnAutoGenerate() {
  if (autoGenerateBusy_) return;
  SecretText generated;
  const Status status = GeneratePassword(env_, &generated);
  // Without a password the box and the clipboard keep what they had.
  if (status.ok()) {
    passwords_.SetEncryptPassword(generated.view());
    host_.SetControlText(ControlId::kEncryptPassword, generated.view());
    CopyPasswordToClipboard();
    host_.EnableControl(ControlId::kEncryptPassword, true);
  }
  autoGenerateBusy_ = true;
  host_.SetChecked(ControlId::kAutoGenerate, false);
  autoGenerateBusy_ = false;
  if (!status.ok()) {
    host_.MessageBoxOk(std::string(Text(TextId::kCannotGeneratePassword)) + status.message());
    return;
  }
  host_.FocusControl(ControlId::kEncryptPassword);
}

void MainWindowLogic::CopyPasswordToClipboard() {
  if (!host_.IsChecked(ControlId::kClipboardCopy)) return;
  std::string text = host_.ControlText(ControlId::kEncryptPassword);
  if (!text.empty()) host_.CopyToClipboard(text);
  SecureWipe(text);
}

}  // namespace kestrune::ui
