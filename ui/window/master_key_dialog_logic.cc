/*
 * Runs the dialog in which the user sets the master key. Opening it fills both boxes with the key
 * in force; OK checks that the two entries are present and equal, puts a changed key in force and
 * then saves it; cancelling closes without touching the key. Keys are held as CP932 while the
 * boxes carry UTF-8, so text is converted in both directions.
 */
#include "ui/window/master_key_dialog_logic.h"

#include "keys/master_key_store.h"
#include "platform/secure_wipe.h"
#include "texts/cause_wording.h"
#include "texts/language_choice.h"
#include "texts/text_catalogue.h"
#include "ui/window/notice_logic.h"
#include "ui/window/typed_text.h"

namespace kestrune::ui {
namespace {

// A box's text in CP932, empty when a character has no CP932 form (the boxes refuse such
// characters as they are typed).
SecretText BoxKey(Env& env, MasterKeyDialogHost& host, MasterKeyDialogId box) {
  std::string typed = host.ControlText(box);
  std::optional<SecretText> encoded = EncodeTypedText(env, typed, "CP932");
  // The plain copy is wiped before the result is looked at, so it goes whether or not the encoding
  // worked.
  SecureWipe(typed);
  // A failed conversion looks like an empty box, so OnOk asks for the key again.
  return encoded ? std::move(*encoded) : SecretText();
}

}  // namespace

MasterKeyDialogLogic::MasterKeyDialogLogic(MasterKeyDialogHost& host,
                                           MasterKeyDialogSettings settings)
    : host_(host), settings_(std::move(settings)) {}

void MasterKeyDialogLogic::OnInitDialog() {
  host_.FocusControl(MasterKeyDialogId::kKeyEdit);
  const SecretText key = settings_.masterKey.Get();
  if (key.empty()) return;
  std::string shown;
  // Both boxes are filled so that pressing OK untouched passes the comparison and counts as no
  // change. If the conversion fails they are left unfilled.
  if (settings_.env.ConvertText("CP932", "UTF-8", key.view(), &shown).ok()) {
    host_.SetControlText(MasterKeyDialogId::kKeyEdit, shown);
    host_.SetControlText(MasterKeyDialogId::kKeyRepeatEdit, shown);
  }
  SecureWipe(shown);
}

void MasterKeyDialogLogic::OnOk() {
  Env& env = settings_.env;
  const SecretText key = BoxKey(env, host_, MasterKeyDialogId::kKeyEdit);
  const SecretText repeated = BoxKey(env, host_, MasterKeyDialogId::kKeyRepeatEdit);
  if (key.empty()) {
    host_.MessageBoxOk(Text(TextId::kEnterKey));
    host_.FocusControl(MasterKeyDialogId::kKeyEdit);
    return;
  }
  if (repeated.empty()) {
    host_.MessageBoxOk(Text(TextId::kEnterKeyAgain));
    host_.FocusControl(MasterKeyDialogId::kKeyRepeatEdit);
    return;
  }
  if (!(key == repeated)) {
    host_.MessageBoxOk(Text(TextId::kKeysDiffer));
    // Nothing tells which entry was mistyped, so both are cleared and typing restarts at the
    // first.
    host_.SetControlText(MasterKeyDialogId::kKeyEdit, "");
    host_.SetControlText(MasterKeyDialogId::kKeyRepeatEdit, "");
    host_.FocusControl(MasterKeyDialogId::kKeyEdit);
    return;
  }
  // Read before Set replaces it: an empty old key selects the "created" wording, any other the
  // "updated" one.
  const SecretText in_force = settings_.masterKey.Get();
  if (!(key == in_force)) {
    host_.ShowNotice(
        {std::string(Text(in_force.empty() ? TextId::kKeyCreated : TextId::kKeyUpdated)),
         kConfirmationDisplayMs, kNoticeBlue});
    settings_.masterKey.Set(key);
    const MasterKeySaved saved = SaveMasterKey(env, settings_.header_key, key);
    if (!saved.ok()) {
      if (settings_.diagnostics != nullptr) {
        *settings_.diagnostics << WriterLines(saved.writer, ProcessLanguage()) << std::flush;
      }
      // The key is in force for this run, but the user must know it will not be there next time.
      host_.MessageBoxOk(std::string(Text(TextId::kCannotSaveMasterKey)) + saved.status.message());
    }
  }
  // Reached for an unchanged key and after a failed save as well; the callback may be unset.
  if (settings_.register_file_type) settings_.register_file_type();
  host_.EndDialog(true);
}

void MasterKeyDialogLogic::OnCancel() { host_.EndDialog(false); }

}  // namespace kestrune::ui
