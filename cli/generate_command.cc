#include "cli/generate_command.h"

#include "keys/password_generator.h"
#include "texts/text_catalogue.h"

namespace kestrune {

CliStatus GenerateOnePassword(Env& env, SecretText* password) {
  if (Status status = GeneratePassword(env, password); !status.ok()) {
    return CliStatus(TextId::kCannotGeneratePasswordCause, {{"cause", status.message()}});
  }
  return CliStatus::Ok();
}

int RunGenerateCommand(std::ostream& out, std::ostream& err, CliServices& services) {
  SecretText password;
  if (CliStatus status = GenerateOnePassword(services.env, &password); !status.ok()) {
    err << kCliName << ": " << status.Words() << '\n';
    return kExitFailures;
  }
  out << password.view() << '\n' << std::flush;
  return kExitOk;
}

}  // namespace kestrune
