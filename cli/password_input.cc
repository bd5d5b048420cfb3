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

// Why a line could not be had: `what` failed, and the system's reason when it gave one.
CliStatus LineFailure(LineResult result, CliStatus what, int error_number) {
  if (result == LineResult::kOk) return CliStatus::Ok();
  if (result == LineResult::kTooLong) return CliStatus(TextId::kPasswordOver31Bytes);
  if (error_number == 0) return what;
  return std::move(what).Because(std::strerror(error_number));
}

CliStatus AskOnTerminal(bool confirm, SecretPrompt& prompt, SecretText* typed) {
  if (!prompt.Available()) return CliStatus(TextId::kNoTerminalForPassword);
  if (Status status = prompt.ReadSecret(Text(TextId::kPasswordPrompt), typed); !status.ok()) {
    return CliStatus(TextId::kCannotReadPasswordFromTerminal, {{"cause", status.message()}});
  }
  if (!confirm) return CliStatus::Ok();
  SecretText again;
  if (Status status = prompt.ReadSecret(Text(TextId::kRepeatPasswordPrompt), &again);
      !status.ok()) {
    return CliStatus(TextId::kCannotReadPasswordFromTerminal, {{"cause", status.message()}});
  }
  if (!(again == *typed)) return CliStatus(TextId::kPasswordsDiffer);
  return CliStatus::Ok();
}

CliStatus TakePasswordFile(std::string_view file, CliOptions* options) {
  if (file.empty()) return CliStatus(TextId::kPasswordFileNeedsName);
  options->password_source = PasswordSource::kFile;
  options->password_file = file;
  return CliStatus::Ok();
}

CliStatus TakePasswordFromStandardInput(std::string_view, CliOptions* options) {
  options->password_source = PasswordSource::kStandardInput;
  return CliStatus::Ok();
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

CliStatus ReadPassword(const PasswordRequest& request, std::istream& in, SecretPrompt& prompt,
                       SecretText* typed) {
  switch (request.source) {
    case PasswordSource::kTerminal:
      return AskOnTerminal(request.confirm, prompt, typed);
    case PasswordSource::kStandardInput: {
      errno = 0;
      LineResult result = ReadFirstLine(in, typed);
      return LineFailure(result, CliStatus(TextId::kCannotReadStandardInput), errno);
    }
    case PasswordSource::kFile: {
      int error_number = 0;
      LineResult result = ReadFirstLineOfFile(request.file, typed, &error_number);
      return LineFailure(result,
                         CliStatus(TextId::kCannotReadPasswordFile, {{"file", request.file}}),
                         error_number);
    }
  }
  return CliStatus(TextId::kNoTerminalForPassword);
}

CliStatus ConvertPasswordToCp932(Env& env, const SecretText& typed, SecretText* cp932,
                                 TextId what) {
  const std::string encoding = env.LocaleEncoding();
  std::string converted;
  Status status = env.ConvertText(encoding, "CP932", typed.view(), &converted);
  if (status.ok()) {
    *cp932 = SecretText(converted);
    SecureWipe(converted);
    return CliStatus::Ok();
  }
  SecureWipe(converted);
  // Tell a text the locale cannot read from a character CP932 lacks: the first is fixed
  // by the locale settings, the second only by another password.
  std::string probe;
  const bool readable = env.ConvertText(encoding, "UTF-8", typed.view(), &probe).ok();
  SecureWipe(probe);
  if (readable) return CliStatus(TextId::kNotInCp932, {{"what", std::string(Text(what))}});
  return CliStatus(TextId::kNotLocaleText,
                   {{"what", std::string(Text(what))}, {"encoding", encoding}});
}

CliStatus ReadCp932Password(Env& env, const PasswordRequest& request, std::istream& in,
                            SecretPrompt& prompt, SecretText* cp932) {
  SecretText typed;
  if (CliStatus status = ReadPassword(request, in, prompt, &typed); !status.ok()) return status;
  return ConvertPasswordToCp932(env, typed, cp932);
}

}  // namespace kestrune
