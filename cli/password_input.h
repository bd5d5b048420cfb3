// Getting the password: from a file's first line, standard input's first line, or the
// terminal without echo; then converting it from the locale's encoding to CP932, the
// encoding .psw headers and keys hold. Every copy is a SecretText or wiped after use.
#pragma once

#include <istream>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_status.h"
#include "cli/option_table.h"
#include "platform/env.h"
#include "platform/secure_wipe.h"
#include "platform/terminal.h"

namespace kestrune {

enum class PasswordSource { kTerminal, kFile, kStandardInput };

// --password-file FILE and --password-stdin, the other ways than the terminal; taken by every
// command that needs a password.
std::span<const CliOption> PasswordOptions();

struct PasswordRequest {
  PasswordSource source = PasswordSource::kTerminal;
  std::string file;      // with PasswordSource::kFile
  bool confirm = false;  // on the terminal, ask a second time and insist on the same text
};

// The password as the user gave it (in the locale's encoding), without its line ending; or
// why it cannot be had (or the two typed texts differ).
CliStatus ReadPassword(const PasswordRequest& request, std::istream& in, SecretPrompt& prompt,
                       SecretText* typed);

// The typed password (or other secret, named by `what` in the refusal) in CP932; or why not:
// the text is not valid in the locale's encoding, or has a character CP932 cannot hold.
CliStatus ConvertPasswordToCp932(Env& env, const SecretText& typed, SecretText* cp932,
                                 TextId what = TextId::kPasswordNoun);

// ReadPassword, then ConvertPasswordToCp932: the password as .psw headers hold it.
CliStatus ReadCp932Password(Env& env, const PasswordRequest& request, std::istream& in,
                            SecretPrompt& prompt, SecretText* cp932);

}  // namespace kestrune
