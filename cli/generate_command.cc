#include "cli/generate_command.h"

#include "keys/password_generator.h"
#include "texts/text_catalogue.h"

namespace kestrune {

bool GenerateOnePassword(Env& env, SecretText* password, std::string* error) {
  if (Status status = GeneratePassword(env, password); !status.ok()) {
    *error = FormatText(TextId::kCannotGeneratePasswordCause, {{"cause", status.message()}});
    return false;
  }
  return true;
}

int RunGenerateCommand(std::ostream& out, std::ostream& err, CliServices& services) {
  SecretText password;
  if (std::string error; !GenerateOnePassword(services.env, &password, &error)) {
    err << kCliName << ": " << error << '\n';
    return kExitFailures;
  }
  out << password.view() << '\n' << std::flush;
  return kExitOk;
}

}  // namespace kestrune
