#include "cli/generate_command.h"

#include "keys/password_generator.h"

namespace kestrune {

SecretText GenerateOnePassword(Env& env) {
  const LocalDateTime now = env.Now();
  PasswordGenerator generator;
  generator.SeedPasswordGenerator(now.date.year, now.date.month, now.date.day, now.hour,
                                  now.minute, now.second);
  return generator.GeneratePassword();
}

int RunGenerateCommand(std::ostream& out, CliServices& services) {
  out << GenerateOnePassword(services.env).view() << '\n' << std::flush;
  return kExitOk;
}

}  // namespace kestrune
