// kestrune-cli: the command line front end's process. Everything else is in RunCli.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/header_key.h"
#include "platform/env.h"
#include "platform/library_search.h"
#include "platform/process_exposure.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  kestrune::LoadLibrariesOnlyFromSystem();
  kestrune::KeepSecretsOutOfDumps();
  kestrune::UseUtf8Console();
  // Typed text is in the user's locale's encoding; the password conversion asks for it.
  std::setlocale(LC_ALL, "");
  // Unbuffered, so the password line --password-stdin reads leaves no copy in a stdio buffer
  // (and the rest of standard input stays unread).
  std::setvbuf(stdin, nullptr, _IONBF, 0);

  kestrune::Env& env = *kestrune::DefaultEnv();
  std::unique_ptr<kestrune::SecretPrompt> prompt = kestrune::NewTerminalPrompt();
  kestrune::CliServices services{env, *prompt, kestrune::ResolveHeaderKey(env),
                                 kestrune::StandardErrorTerminalColumns()};
  services.stop_signals = kestrune::ProcessStopSignals();
  const std::vector<std::string> args = kestrune::ProgramArguments(argc, argv);
  return kestrune::RunCli(args, std::cin, std::cout, std::cerr, services);
}
