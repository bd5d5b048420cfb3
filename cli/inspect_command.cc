#include "cli/inspect_command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/folder_expansion.h"
#include "batch/run_checks.h"
#include "cli/password_input.h"
#include "cli/text_table.h"
#include "engine/date_stamp.h"
#include "engine/file_inspection.h"
#include "engine/psw_format.h"
#include "engine/text.h"
#include "keys/master_key_store.h"
#include "texts/cause_wording.h"
#include "texts/frozen_causes.h"
#include "texts/inspection_cells.h"
#include "texts/json_text.h"
#include "texts/language_choice.h"
#include "texts/text_catalogue.h"

namespace kestrune {
namespace {

// The table's words come from text_catalogue.h (the window's where it has them: its deadline
// box, its master key button, its password boxes, its summary's expired and not-authorised
// counts; texts/inspection_cells.h); --json keeps its English keys and values whatever the
// language.

// The walk's display calls have nowhere to go; folders that cannot be listed are remembered
// with the place in the list where their files would have come.
class ScanRecorder final : public WorkerContext {
 public:
  explicit ScanRecorder(const TargetList& targets) : targets_(targets) {}
  void ShowFileCount(std::string_view) override {}
  void ShowCurrentName(std::string_view) override {}
  void SetFilePosition(int) override {}
  void SetOverallPosition(int) override {}
  void FolderUnreadable(const std::string& path, const Status& status) override {
    FileInspection report;
    report.path = path;
    report.cause = {
        status.IsMountPoint() ? FileCause::kFolderNotEntered : FileCause::kCannotReadFolder,
        status};
    unreadable.emplace_back(targets_.count(), std::move(report));
  }

  std::vector<std::pair<std::int32_t, FileInspection>> unreadable;

 private:
  const TargetList& targets_;
};

bool Listed(const FileInspection& report, const CliOptions& options) {
  if (!options.expiring_within || report.failed()) return true;  // errors are never hidden
  if (!report.deadline) return false;
  return !report.days_left || *report.days_left <= *options.expiring_within;
}

std::string_view JsonPasswordWord(PasswordAnswer answer) {
  switch (answer) {
    case PasswordAnswer::kYes:
      return "yes";
    case PasswordAnswer::kWrong:
      return "wrong";
    case PasswordAnswer::kExpired:
      return "expired";
  }
  return kNoAnswerCell;
}

std::string JsonBool(std::optional<bool> value) {
  if (!value) return "null";
  return *value ? "true" : "false";
}

std::string JsonLine(const FileInspection& report) {
  const bool read = !report.failed();
  std::string line = "{\"path\":" + JsonString(report.path);
  line += ",\"original_size\":" + (read ? std::to_string(report.original_size) : "null");
  line +=
      ",\"deadline\":" + (read && report.deadline ? JsonString(DashedDateStamp(*report.deadline))
                                                  : std::string("null"));
  line += ",\"days_left\":" +
          (read && report.days_left ? std::to_string(*report.days_left) : std::string("null"));
  line += ",\"master_key_recorded\":" +
          JsonBool(read ? std::optional<bool>(report.master_key_recorded) : std::nullopt);
  line += ",\"master_key_opens\":" + JsonBool(read ? report.master_key_opens : std::nullopt);
  line += ",\"password_opens\":" + (read && report.password_opens
                                        ? JsonString(JsonPasswordWord(*report.password_opens))
                                        : std::string("null"));
  line += ",\"error\":" + (read ? std::string("null") : JsonString(FrozenCauseValue(report.cause)));
  line += "}";
  return line;
}

std::vector<std::string> TableRow(const FileInspection& report) {
  if (report.failed()) {
    return {kNoAnswerCell,
            kNoAnswerCell,
            kNoAnswerCell,
            kNoAnswerCell,
            kNoAnswerCell,
            kNoAnswerCell,
            WithoutControlCharacters(report.path) + ": " +
                WithoutControlCharacters(WordCause(report.cause))};
  }
  InspectionCells cells = CellsOf(report, ProcessLanguage());
  return {std::move(cells.size),
          std::move(cells.deadline),
          std::move(cells.days_left),
          std::move(cells.master_key_recorded),
          std::move(cells.master_key_opens),
          std::move(cells.password),
          WithoutControlCharacters(report.path)};
}

void WriteTable(std::ostream& out, const std::vector<FileInspection>& reports) {
  using Align = TextTable::Align;
  TextTable table(
      {std::string(Text(TextId::kSizeHeading)), std::string(Text(TextId::kDeadlineHeading)),
       std::string(Text(TextId::kDaysLeftHeading)), std::string(Text(TextId::kRecordedHeading)),
       std::string(Text(TextId::kOpensHeading)), std::string(Text(TextId::kPasswordHeading)),
       std::string(Text(TextId::kFileHeading))},
      {Align::kRight, Align::kLeft, Align::kRight, Align::kLeft, Align::kLeft, Align::kLeft,
       Align::kLeft});
  for (const FileInspection& report : reports) table.AddRow(TableRow(report));
  table.Write(out);
}

CliStatus TakeJson(std::string_view, CliOptions* options) {
  options->json = true;
  return CliStatus::Ok();
}

// Far enough for any deadline a file can hold (9999-12-31).
constexpr std::int64_t kMaxDays = 9'999'999;

// A count of days in decimal digits alone, 0 to kMaxDays.
std::optional<std::int64_t> ParseDays(std::string_view text) {
  if (text.empty() || text.size() > 7) return std::nullopt;
  std::int64_t days = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    days = days * 10 + (c - '0');
  }
  return days;
}

CliStatus TakeExpiringWithin(std::string_view days, CliOptions* options) {
  options->expiring_within = ParseDays(days);
  if (!options->expiring_within) {
    return CliStatus(TextId::kInvalidDays,
                     {{"days", std::string(days)}, {"max", std::to_string(kMaxDays)}});
  }
  return CliStatus::Ok();
}

constexpr CliOption kInspectOptions[] = {
    {.name = "--json", .help = TextId::kJsonHelp, .apply = TakeJson},
    {.name = "--expiring-within",
     .argument = "DAYS",
     .help = TextId::kExpiringWithinHelp,
     .once = true,
     .apply = TakeExpiringWithin},
};

}  // namespace

std::span<const CliOption> InspectOptions() { return kInspectOptions; }

int RunInspectCommand(const CliOptions& options, std::istream& in, std::ostream& out,
                      std::ostream& err, CliServices& services) {
  Env& env = services.env;
  constexpr RunMode kMode = RunMode::kDecrypt;  // a password is taken as decrypt takes it
  std::vector<GivenPath> given;
  for (const std::string& path : options.paths) given.push_back({path, path});
  if (const std::optional<RunRefusal> refusal = CheckRunPaths(env, given)) {
    return Refuse(err, RefusalMessage(*refusal, kMode));
  }

  const SecretText master_key = ReadMasterKey(env, services.header_key);
  const std::string today = FormatDateStamp(env.Today());
  // Never asked on the terminal: without a password option there are no password answers.
  const bool password_given = options.password_source != PasswordSource::kTerminal;
  SecretText password;  // CP932
  if (password_given) {
    const PasswordRequest request{options.password_source, options.password_file, false};
    if (CliStatus status = ReadCp932Password(env, request, in, services.prompt, &password);
        !status.ok()) {
      return Refuse(err, status.Words());
    }
    if (const std::optional<RunRefusal> refusal = CheckRunPassword({.mode = kMode,
                                                                    .password = password.view(),
                                                                    .master_key = master_key.view(),
                                                                    .deadline = kNoDeadline,
                                                                    .today = today})) {
      return Refuse(err, RefusalMessage(*refusal, kMode));
    }
  }

  TargetList targets(services.target_capacity);
  targets.ResetTargetList();
  ScanRecorder scan(targets);
  for (const std::string& path : options.paths) {
    if (NamesFolder(env, path)) {
      ScanFolder(env, path, targets, scan);
    } else if (IsProtectedPath(path)) {
      (void)targets.AppendTarget(path);
    } else {
      err << kCliName << ": " << WithoutControlCharacters(path) << ": "
          << Text(TextId::kSkippedNotPsw) << '\n';
    }
  }
  bool any_failure = false;
  if (targets.was_cut()) {
    any_failure = true;
    err << kCliName << ": "
        << FormatText(TextId::kListCutNotInspected,
                      {{"count", FormatThousands(targets.capacity())}})
        << '\n';
  }

  const InspectionKeys keys{.header_key = services.header_key,
                            .master_key = master_key.view(),
                            .password = password_given ? &password : nullptr,
                            .today = today};
  std::vector<FileInspection> reports;
  auto unreadable = scan.unreadable.begin();
  for (std::int32_t index = 0; index <= targets.count(); ++index) {
    for (; unreadable != scan.unreadable.end() && unreadable->first == index; ++unreadable) {
      reports.push_back(std::move(unreadable->second));
    }
    // Walked folders hold files of every name; only .psw files are inspected.
    if (index == targets.count() || !IsProtectedPath(targets[index])) continue;
    FileInspection report = InspectFile(env, targets[index], keys);
    if (Listed(report, options)) reports.push_back(std::move(report));
  }
  for (const FileInspection& report : reports) any_failure = any_failure || report.failed();

  if (options.json) {
    for (const FileInspection& report : reports) out << JsonLine(report) << '\n';
  } else if (!reports.empty()) {
    WriteTable(out, reports);
  } else {
    err << kCliName << ": " << Text(TextId::kNoPswFileToShow) << '\n';
  }
  out.flush();
  return any_failure ? kExitFailures : kExitOk;
}

}  // namespace kestrune
