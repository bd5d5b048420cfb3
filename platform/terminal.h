// SecretPrompt: asks the user for a secret on the controlling terminal with echo off; and
// what the front end needs to know of the terminal it draws on.
// One prompt per front end, used from one thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secure_wipe.h"
#include "platform/status.h"

namespace kestrune {

// The longest line a prompt reads: far beyond any password the format can hold.
inline constexpr std::size_t kMaxSecretLineBytes = 1024;
inline constexpr char kSecretLineTooLong[] = "the line is longer than 1024 bytes";

class SecretPrompt {
 public:
  virtual ~SecretPrompt() = default;
  // True when there is a terminal to ask on.
  virtual bool Available() = 0;
  // Shows `prompt`, reads one line without echoing it, and returns it without its line ending;
  // a line longer than kMaxSecretLineBytes is an error.
  [[nodiscard]] virtual Status ReadSecret(std::string_view prompt, SecretText* secret) = 0;
};

// The width in columns of the terminal standard error writes to (80 when it does not say),
// or 0 when standard error is not a terminal.
int StandardErrorTerminalColumns();

// Asks on the controlling terminal (/dev/tty; the console on Windows): works even when
// standard input and output are redirected.
std::unique_ptr<SecretPrompt> NewTerminalPrompt();

// The program's arguments after its own name, as UTF-8 (on Windows taken from the wide
// command line, never from the code page's `argv`, which loses characters).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes the process's standard streams carry UTF-8 text, as the front ends write it (on
// Windows: the console's code pages; nothing to do elsewhere). Call once, first thing.
void UseUtf8Console();

}  // namespace kestrune
