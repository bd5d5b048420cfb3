#include "cli/password_input.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/options.h"
#include "texts/text_catalogue.h"

namespace kestrune {
namespace {

// Editors that save UTF-8 with a byte order mark put it before the password.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

enum class LineResult { kOk, kTooLong, kReadFailed };

// The bytes up to the first "\n" or the end of the stream, without a '\r' before that end
// (the terminal prompt drops it too). The buffer is sized once, so no growing leaves a copy.
LineResult ReadFirstLine(std::istream& in, SecretText* line) {
  std::string buffer;
  buffer.reserve(kMaxSecretLineBytes + 1);
  LineResult result = LineResult::kOk;
  char byte = 0;
  while (in.get(byte)) {
    if (byte == '\n') break;
    if (buffer.size() == kMaxSecretLineBytes) {
      result = LineResult::kTooLong;
      break;
    }
    buffer.push_back(byte);
  }
  SecureWipe(&byte, sizeof byte);
  if (result == LineResult::kOk && in.bad()) result = LineResult::kReadFailed;
  if (result == LineResult::kOk) {
    if (!buffer.empty() && buffer.back() == '\r') buffer.pop_back();
    *line = SecretText(buffer);
  }
  SecureWipe(buffer);
  return result;
}

// The first line of the file at `path`, read through a buffer of our own that is wiped.
LineResult ReadFirstLineOfFile(const std::string& path, SecretText* line, int* error_number) {
  std::array<char, 512> buffer{};
  LineResult result = LineResult::kReadFailed;
  {
    std::ifstream file;
    file.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    errno = 0;
    // Through a UTF-8 path object: the system's own name for it (the wide name on Windows,
    // where a narrow name would go through the code page and lose characters).
    file.open(std::filesystem::path(std::u8string(path.begin(), path.end())),
              std::ios::in | std::ios::binary);
    if (file.is_open()) {
      result = ReadFirstLine(file, line);
    }
    if (result == LineResult::kOk && line->view().starts_with(kUtf8ByteOrderMark)) {
      *line = SecretText(line->view().substr(kUtf8ByteOrderMark.size()));
    }
    *error_number = errno;
  }
  SecureWipe(buffer.data(), buffer.size());
  return result;
}

bool LineFailure(LineResult result, std::string what, int error_number, std::string* error) {
  if (result == LineResult::kOk) return false;
  if (result == LineResult::kTooLong) {
    *error = Text(TextId::kPasswordOver31Bytes);
  } else {
    *error = std::move(what);
    if (error_number != 0) *error += std::string(": ") + std::strerror(error_number);
  }
  return true;
}

bool AskOnTerminal(bool confirm, SecretPrompt& prompt, SecretText* typed, std::string* error) {
  if (!prompt.Available()) {
    *error = Text(TextId::kNoTerminalForPassword);
    return false;
  }
  if (Status status = prompt.ReadSecret(Text(TextId::kPasswordPrompt), typed); !status.ok()) {
    *error = FormatText(TextId::kCannotReadPasswordFromTerminal, {{"cause", status.message()}});
    return false;
  }
  if (!confirm) return true;
  SecretText again;
  if (Status status = prompt.ReadSecret(Text(TextId::kRepeatPasswordPrompt), &again);
      !status.ok()) {
    *error = FormatText(TextId::kCannotReadPasswordFromTerminal, {{"cause", status.message()}});
    return false;
  }
  if (!(again == *typed)) {
    *error = Text(TextId::kPasswordsDiffer);
    return false;
  }
  return true;
}

bool TakePasswordFile(std::string_view file, CliOptions* options, std::string* error) {
  if (file.empty()) {
    *error = Text(TextId::kPasswordFileNeedsName);
    return false;
  }
  options->password_source = PasswordSource::kFile;
  options->password_file = file;
  return true;
}

bool TakePasswordFromStandardInput(std::string_view, CliOptions* options, std::string*) {
  options->password_source = PasswordSource::kStandardInput;
  return true;
}

constexpr CliOption kPasswordOptions[] = {
    {.name = "--password-file",
     .argument = "FILE",
     .help = TextId::kPasswordFileHelp,
     .one_way_of = TextId::kThePassword,
     .apply = TakePasswordFile},
    {.name = "--password-stdin",
     .help = TextId::kPasswordStdinHelp,
     .one_way_of = TextId::kThePassword,
     .apply = TakePasswordFromStandardInput},
};

}  // namespace

std::span<const CliOption> PasswordOptions() { return kPasswordOptions; }

bool ReadPassword(const PasswordRequest& request, std::istream& in, SecretPrompt& prompt,
                  SecretText* typed, std::string* error) {
  switch (request.source) {
    case PasswordSource::kTerminal:
      return AskOnTerminal(request.confirm, prompt, typed, error);
    case PasswordSource::kStandardInput: {
      errno = 0;
      LineResult result = ReadFirstLine(in, typed);
      return !LineFailure(result, std::string(Text(TextId::kCannotReadStandardInput)), errno,
                          error);
    }
    case PasswordSource::kFile: {
      int error_number = 0;
      LineResult result = ReadFirstLineOfFile(request.file, typed, &error_number);
      return !LineFailure(result,
                          FormatText(TextId::kCannotReadPasswordFile, {{"file", request.file}}),
                          error_number, error);
    }
  }
  return false;
}

bool ConvertPasswordToCp932(Env& env, const SecretText& typed, SecretText* cp932,
                            std::string* error, TextId what) {
  const std::string encoding = env.LocaleEncoding();
  std::string converted;
  Status status = env.ConvertText(encoding, "CP932", typed.view(), &converted);
  if (status.ok()) {
    *cp932 = SecretText(converted);
    SecureWipe(converted);
    return true;
  }
  SecureWipe(converted);
  // Tell a text the locale cannot read from a character CP932 lacks: the first is fixed
  // by the locale settings, the second only by another password.
  std::string probe;
  const bool readable = env.ConvertText(encoding, "UTF-8", typed.view(), &probe).ok();
  SecureWipe(probe);
  if (readable) {
    *error = FormatText(TextId::kNotInCp932, {{"what", Text(what)}});
  } else {
    *error = FormatText(TextId::kNotLocaleText, {{"what", Text(what)}, {"encoding", encoding}});
  }
  return false;
}

bool ReadCp932Password(Env& env, const PasswordRequest& request, std::istream& in,
                       SecretPrompt& prompt, SecretText* cp932, std::string* error) {
  SecretText typed;
  return ReadPassword(request, in, prompt, &typed, error) &&
         ConvertPasswordToCp932(env, typed, cp932, error);
}

}  // namespace kestrune
