/*
 * Reads a master key twice from the terminal, converts it to CP932 and stores it, or reports
 * whether one is stored. Setting runs through ordered gates: each failed check returns at once,
 * and the stored key is loaded and compared only after the new one has passed them all. Both
 * commands treat an empty loaded key as no key set.
 */
#include "cli/master_key_command.h"

#include <string>
#include <string_view>

#include "cli/password_input.h"
#include "keys/data_folder.h"
#include "keys/master_key_store.h"
#include "platform/secure_wipe.h"
#include "texts/cause_wording.h"
#include "texts/language_choice.h"
#include "texts/text_catalogue.h"

namespace kestrune {
int RunMasterKeySet(std::ostream& out, std::ostream& err, CliServices& services) {
  SecretPrompt& prompt = services.prompt;
  if (!prompt.Available()) return Refuse(err, Text(TextId::kNoTerminalForMasterKey));
  SecretText first;
  SecretText second;
  if (Status status = prompt.ReadSecret(Text(TextId::kMasterKeyPrompt), &first); !status.ok()) {
    return Refuse(
        err, FormatText(TextId::kCannotReadMasterKeyFromTerminal, {{"cause", status.message()}}));
  }
  if (first.empty()) return Refuse(err, Text(TextId::kEnterKey));
  if (Status status = prompt.ReadSecret(Text(TextId::kRepeatMasterKeyPrompt), &second);
      !status.ok()) {
    return Refuse(
        err, FormatText(TextId::kCannotReadMasterKeyFromTerminal, {{"cause", status.message()}}));
  }
  if (second.empty()) return Refuse(err, Text(TextId::kEnterKeyAgain));
  if (!(first == second)) return Refuse(err, Text(TextId::kKeysDiffer));

  SecretText key;  // CP932
  if (CliStatus status = ConvertPasswordToCp932(services.env, first, &key, TextId::kMasterKeyNoun);
      !status.ok()) {
    return Refuse(err, status.Words());
  }
  // The limit counts CP932 bytes, so it can only be tested after the conversion: a kanji typed as
  // three UTF-8 bytes takes two here.
  if (key.size() > kMaxMasterKeyBytes) {
    return Refuse(err, Text(TextId::kMasterKeyOver30Bytes));
  }
  if (!IsValidMasterKey(key.view())) return Refuse(err, Text(TextId::kMasterKeyZeroByte));

  // Must be read before SaveMasterKey, since the message at the end uses it to tell a first key
  // from a replaced one.
  const SecretText in_force = LoadMasterKey(services.env, services.header_key);
  if (key == in_force) return kExitOk;  // confirmed as it is: nothing to store or say
  if (const MasterKeySaved saved = SaveMasterKey(services.env, services.header_key, key);
      !saved.ok()) {
    err << WriterLines(saved.writer, ProcessLanguage()) << kCliName << ": "
        << FormatText(TextId::kMasterKeyNotStored, {{"cause", saved.status.message()}}) << '\n';
    return kExitFailures;
  }
  out << (in_force.empty() ? Text(TextId::kKeyCreated) : Text(TextId::kKeyUpdated)) << '\n';
  return kExitOk;
}

int RunMasterKeyStatus(std::ostream& out, CliServices& services) {
  const std::optional<DataFolder> folder = LocateDataFolder(services.env);
  if (!folder) {
    out << Text(TextId::kMasterKeyNotSetLine) << '\n'
        << Text(TextId::kMasterKeyNoStoreLine) << '\n';
    return kExitOk;
  }
  // Loading would make a missing data folder; a status never changes anything.
  const std::string path = MasterKeyPath(*folder);
  // The order of the two tests matters: with nothing at the path, && stops before LoadMasterKey. A
  // store that yields an empty key is reported as not set.
  const bool set =
      services.env.PathExists(path) && !LoadMasterKey(services.env, services.header_key).empty();
  out << Text(set ? TextId::kMasterKeySetLine : TextId::kMasterKeyNotSetLine) << '\n'
      << FormatText(TextId::kMasterKeyStoreLine, {{"path", path}}) << '\n';
  return kExitOk;
}

}  // namespace kestrune
