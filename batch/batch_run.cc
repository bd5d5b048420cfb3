#include "batch/batch_run.h"

#include <set>
#include <utility>

#include "batch/target_folders.h"
#include "engine/abandoned_writer_files.h"
#include "engine/produced_outputs.h"
#include "engine/progress_rule.h"
#include "engine/psw_format.h"
#include "engine/text.h"

namespace kestrune {
namespace {

// Removes what killed runs left in the folders of the targets this run converts, each folder
// once, before any of its files is converted. A folder that cannot be reached is left alone
// (its entries fail when their turn comes).
void RemoveAbandonedFilesOfTargets(Env& env, const TargetList& targets, bool decrypting) {
  TargetFolders target_folders(env);
  std::set<std::pair<std::uint64_t, std::uint64_t>> cleaned;
  for (std::int32_t i = 0; i < targets.count(); ++i) {
    if (IsProtectedPath(targets[i]) != decrypting) continue;
    SourceInFolder source;
    if (!target_folders.Reach(targets, i, &source).ok()) continue;
    const FileIdentity& folder = source.folder->identity();
    if (cleaned.emplace(folder.device, folder.inode).second) {
      (void)RemoveAbandonedWriterFiles(*source.folder);
    }
  }
}

}  // namespace

void RunBatch(Env& env, const TargetList& targets, BatchCounters& counters,
              const BatchSettings& settings, WorkerContext& context) {
  const std::int32_t count = targets.count();
  ProgressRule overall(count);
  counters = BatchCounters{};
  // A folder a scan could not read or enter is named by the scan; its files stay unconverted.
  counters.readErrorCount = targets.folders_not_walked();
  context.SetOverallPosition(0);
  std::int32_t remaining = count;
  // No output of this run replaces another output of this run.
  ProducedOutputs produced_outputs;
  // Small outputs are made durable in groups; each file's outcome reaches the context in list
  // order, once it is settled.
  DurableGroup group(env, counters, [&context](const std::string& path, const FileReport& report) {
    context.FileFinished(path, report);
  });
  // The program's own file is looked up once, not for every file.
  FileInfo program_info;
  const bool program_known =
      !settings.program_path.empty() && env.StatPath(settings.program_path, &program_info).ok();
  const ConversionContext conversion{.env = env,
                                     .header_key = settings.header_key,
                                     .counters = counters,
                                     .progress = &context,
                                     .program_path = settings.program_path,
                                     .program_info = program_known ? &program_info : nullptr,
                                     .group = &group,
                                     .produced_outputs = &produced_outputs};
  const bool decrypting = settings.mode == RunMode::kDecrypt;
  RemoveAbandonedFilesOfTargets(env, targets, decrypting);
  TargetFolders target_folders(env);

  for (std::int32_t i = 0; i < count; ++i) {
    if (context.StopRequested()) break;
    context.SetFilePosition(0);
    const std::string& path = targets[i];
    if (IsProtectedPath(path) == decrypting) {
      context.ShowCurrentName(PathBaseName(path));
      SourceInFolder source;
      FileReport report;
      if (Cause reached = target_folders.Reach(targets, i, &source); !reached.ok()) {
        counters.Count(FileOutcome::kReadError);
        report = {FileOutcome::kReadError, std::move(reached)};
      } else {
        report = decrypting ? DecryptFile(source, settings.inputs->DecryptInputsNow(), conversion)
                            : EncryptFile(source, settings.inputs->EncryptInputsNow(), conversion);
      }
      group.Note(path, report);
      context.ShowFileCount(FormatThousands(remaining));
      --remaining;
    }
    context.SetFilePosition(100);
    if (std::optional<int> position = overall.After(i)) context.SetOverallPosition(*position);
    group.SettleIfFull();
  }
  group.Settle();
  context.SetFilePosition(0);
  context.SetOverallPosition(0);
}

}  // namespace kestrune
