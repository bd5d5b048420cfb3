// RunBatch: converts every entry of the TargetList in its direction, counting outcomes in the
// BatchCounters and moving the four displays as the entries go by.
// Thread rule: runs on the thread that owns the list and the counters (the worker).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "batch/run_mode.h"
#include "batch/target_list.h"
#include "batch/worker_context.h"
#include "engine/file_conversion.h"
#include "engine/file_outcome.h"
#include "platform/env.h"

namespace kestrune {

// Where each file's passwords, master key and dates come from. Asked when the file begins,
// so what the user changes meanwhile reaches only files begun later. Called from the worker;
// an implementation shared with another thread guards its own state.
class BatchInputs {
 public:
  virtual ~BatchInputs() = default;
  virtual EncryptInputs EncryptInputsNow() = 0;
  virtual DecryptInputs DecryptInputsNow() = 0;
};

// BatchInputs that never change during the run.
class FixedBatchInputs final : public BatchInputs {
 public:
  FixedBatchInputs(EncryptInputs encrypt, DecryptInputs decrypt)
      : encrypt_(std::move(encrypt)), decrypt_(std::move(decrypt)) {}
  EncryptInputs EncryptInputsNow() override { return encrypt_; }
  DecryptInputs DecryptInputsNow() override { return decrypt_; }

 private:
  EncryptInputs encrypt_;
  DecryptInputs decrypt_;
};

// What a batch needs besides the list. The pointers must outlive the batch.
struct BatchSettings {
  RunMode mode = RunMode::kEncrypt;
  BatchInputs* inputs = nullptr;
  std::string header_key;
  std::string program_path;  // the running program's own file, never encrypted
};

// For each entry: a ".psw" path (ASCII case ignored) is decrypted in decrypt mode, any other
// entry encrypted in encrypt mode, and entries of the other kind are passed by without a
// display or a count. Sets the counters to 0 first, then counts each folder the list's scans
// did not walk (TargetList::folders_not_walked) as a read error. The count box counts down from N
// (shown after each converted entry), the path box shows each converted entry's base name, and the
// bars follow ProgressRule over the entries; both bars end at 0. Small files are made durable
// in groups (DurableGroup): their sources go, and their outcomes are counted and reported,
// when their group settles, always in list order and before RunBatch returns. When the
// context asks to stop, the file in progress is left as it was, no further entry begins, and
// the files already written into a group are settled. Before the first file, the temporary
// files and kept copies that killed runs abandoned in the folders of the entries to convert
// are cleaned up (RemoveAbandonedWriterFiles). An output name that already holds an output of
// this run is never replaced: the later entry is left as it is, a write error.
void RunBatch(Env& env, const TargetList& targets, BatchCounters& counters,
              const BatchSettings& settings, WorkerContext& context);

}  // namespace kestrune
