#include "cli/convert_command.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/batch_worker.h"
#include "batch/folder_expansion.h"
#include "batch/run_checks.h"
#include "cli/generate_command.h"
#include "cli/password_input.h"
#include "cli/terminal_display.h"
#include "engine/date_stamp.h"
#include "engine/file_conversion.h"
#include "engine/psw_format.h"
#include "engine/text.h"
#include "keys/master_key_store.h"
#include "platform/file_system_root.h"
#include "texts/cause_wording.h"
#include "texts/language_choice.h"
#include "texts/run_wording.h"
#include "texts/text_catalogue.h"

namespace kestrune {
namespace {

// "kestrune-cli: PATH: label: cause: reason" (WordOutcome).
std::string DescribeFile(const std::string& path, const FileReport& report) {
  return std::string(kCliName) + ": " + path + ": " + WordOutcome(report);
}

// The displays of the run, plus a line for every file not converted and every folder that
// could not be read. Remembers whether any target was left unconverted against the user's will.
class ConvertDisplay final : public TerminalDisplay {
 public:
  ConvertDisplay(std::ostream& err, int columns, Env& env, StopSignals* stop_signals)
      : TerminalDisplay(err, columns, env), stop_signals_(stop_signals) {}

  bool StopRequested() override { return StopSignal() != 0; }
  int StopSignal() const { return stop_signals_ ? stop_signals_->Received() : 0; }

  void FileFinished(const std::string& path, const FileReport& report) override {
    if (const std::string lines = WriterLines(report.cause, ProcessLanguage()); !lines.empty()) {
      messages() << lines << std::flush;
    }
    if (report.outcome != FileOutcome::kProcessed) Message(DescribeFile(path, report));
    any_failure = any_failure || report.IsFailure();
  }
  void FolderUnreadable(const std::string& path, const Status& status) override {
    const TextId words =
        status.IsMountPoint() ? TextId::kFolderNotEntered : TextId::kCannotReadFolder;
    Message(std::string(kCliName) + ": " + path + ": " +
            FormatText(words, {{"cause", status.reason()}}));
    any_failure = true;
  }

  bool any_failure = false;

 private:
  StopSignals* stop_signals_;
};

// The end of a run stopped on request: says so and gives the exit status of the signal.
int StoppedRun(ConvertDisplay& display, std::ostream& err) {
  display.Finish();
  err << kCliName << ": "
      << FormatText(TextId::kStoppedOnRequest, {{"signal", std::to_string(display.StopSignal())}})
      << '\n';
  return kExitSignalBase + display.StopSignal();
}

CliStatus GetPassword(const CliOptions& options, std::istream& in, CliServices& services,
                      SecretText* password) {
  if (options.generate_password) {
    return GenerateOnePassword(services.env, password);  // ASCII: the same bytes in CP932
  }
  const PasswordRequest request{options.password_source, options.password_file,
                                options.mode == RunMode::kEncrypt};
  return ReadCp932Password(services.env, request, in, services.prompt, password);
}

// Starts the worker on its job and waits for it. False when no thread could be made.
bool RunOnWorker(BatchWorker& worker, ConvertDisplay& display, const BatchSettings& settings,
                 std::ostream& err) {
  if (Status status = worker.StartWorker(display, settings); !status.ok()) {
    err << kCliName << ": " << FormatText(TextId::kCannotStartWorker, {{"cause", status.message()}})
        << '\n';
    return false;
  }
  worker.WaitForWorker();
  return true;
}

CliStatus TakeGenerate(std::string_view, CliOptions* options) {
  options->generate_password = true;
  return CliStatus::Ok();
}

CliStatus TakeDeadline(std::string_view date, CliOptions* options) {
  std::optional<std::string> stamp = ParseDateStamp(date);
  if (!stamp) return CliStatus(TextId::kInvalidDeadline, {{"date", std::string(date)}});
  options->deadline = std::move(*stamp);
  return CliStatus::Ok();
}

constexpr CliOption kEncryptOptions[] = {
    {.name = "--generate",
     .help = TextId::kGenerateHelp,
     .one_way_of = TextId::kThePassword,
     .apply = TakeGenerate},
    {.name = "--deadline",
     .argument = "YYYY-MM-DD",
     .help = TextId::kDeadlineHelp,
     .once = true,
     .apply = TakeDeadline},
};

}  // namespace

std::span<const CliOption> EncryptOptions() { return kEncryptOptions; }

int RunConvertCommand(const CliOptions& options, std::istream& in, std::ostream& out,
                      std::ostream& err, CliServices& services) {
  Env& env = services.env;
  const RunMode mode = options.mode;
  const bool encrypting = mode == RunMode::kEncrypt;
  std::vector<GivenPath> given;
  for (const std::string& path : options.paths) given.push_back({path, path});
  if (const std::optional<RunRefusal> refusal = CheckRunPaths(env, given)) {
    return Refuse(err, RefusalMessage(*refusal, mode));
  }
  // A whole file system is never converted by accident: refused before any password is asked.
  for (const std::string& path : options.paths) {
    if (IsFileSystemRoot(path)) {
      return Refuse(err, path + ": " + std::string(Text(TextId::kFileSystemRootRefused)));
    }
  }

  const SecretText master_key = LoadMasterKey(env, services.header_key);
  SecretText password;  // CP932 from here on
  if (CliStatus status = GetPassword(options, in, services, &password); !status.ok()) {
    return Refuse(err, status.Words());
  }
  const std::string today = FormatDateStamp(env.Today());
  if (const std::optional<RunRefusal> refusal = CheckRunPassword({.mode = mode,
                                                                  .password = password.view(),
                                                                  .master_key = master_key.view(),
                                                                  .deadline = options.deadline,
                                                                  .today = today})) {
    return Refuse(err, RefusalMessage(*refusal, mode));
  }
  if (encrypting && master_key.empty())
    err << kCliName << ": " << Text(TextId::kNoMasterKeyNotice) << '\n';

  if (services.stop_signals) services.stop_signals->Listen();
  ConvertDisplay display(err, services.terminal_columns, env, services.stop_signals);
  FixedBatchInputs inputs(
      EncryptInputs{encrypting ? password : SecretText(), master_key, options.deadline},
      DecryptInputs{encrypting ? SecretText() : password, today});
  const BatchSettings settings{.mode = mode,
                               .inputs = &inputs,
                               .header_key = services.header_key,
                               .program_path = env.ProgramPath()};
  BatchWorker worker(env, services.target_capacity);
  TargetList& targets = worker.target_list();
  targets.ResetTargetList();
  for (const std::string& path : options.paths) {
    if (NamesFolder(env, path)) {
      display.BeginScan();
      worker.scanRoot() = path;
      if (!RunOnWorker(worker, display, settings, err)) return kExitFailures;
      if (display.StopRequested()) return StoppedRun(display, err);
      display.Finish();
      continue;
    }
    if (IsProtectedPath(path) != encrypting) {
      (void)targets.AppendTarget(path);
      continue;
    }
    display.Message(std::string(kCliName) + ": " + path + ": " + std::string(SkipNoteText(mode)));
  }
  if (const std::optional<RunRefusal> refusal = CheckRunTargets(targets)) {
    return Refuse(err, RefusalMessage(*refusal, mode));
  }
  if (targets.was_cut()) {
    display.any_failure = true;
    err << kCliName << ": "
        << FormatText(TextId::kListCutLeftAsTheyAre,
                      {{"count", FormatThousands(targets.capacity())}})
        << '\n';
  }
  if (options.generate_password) {
    // Shown before any file is touched, so no file is ever encrypted under an unseen password.
    out << password.view() << '\n' << std::flush;
  }

  worker.scanRoot().clear();
  display.BeginBatch(FormatThousands(targets.count()));
  if (!RunOnWorker(worker, display, settings, err)) return kExitFailures;
  if (display.StopRequested()) {
    const int status = StoppedRun(display, err);
    out << FormatRunSummary(mode, worker.counters()) << '\n';
    return status;
  }
  display.Finish();
  out << FormatRunSummary(mode, worker.counters()) << '\n';
  return display.any_failure ? kExitFailures : kExitOk;
}

}  // namespace kestrune
