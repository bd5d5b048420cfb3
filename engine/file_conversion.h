// EncryptFile and DecryptFile: one plain file to its .psw file beside it and back, the
// source deleted only once its output is complete, on disk and under its final name. Each
// call adds its outcome to the run's BatchCounters and returns it with the cause, or hands a
// small output to the context's DurableGroup, which does both once the output is on disk.
// Thread rule: a call runs on one thread and touches only its own files and the context it
// is given; several calls may run at once on different files. The inputs are the copies
// taken when the file begins, so text changed meanwhile reaches only files begun later.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/durable_group.h"
#include "engine/file_outcome.h"
#include "engine/output_writer.h"
#include "engine/produced_outputs.h"
#include "engine/psw_format.h"
#include "platform/env.h"
#include "platform/secure_wipe.h"

namespace kestrune {

// The per-file progress bar (positions 0 to 100), and the question whether the user asked
// the run to stop, put between chunks: a file stopped on the way is left as it was.
class FileProgress {
 public:
  virtual ~FileProgress() = default;
  virtual void SetFilePosition(int position) = 0;
  // Must be cheap and safe to ask at every chunk; the default never stops.
  virtual bool StopRequested() { return false; }
};

struct EncryptInputs {
  SecretText password;                 // the file password, at most 31 bytes
  SecretText master_key;               // the master key in force, empty when none
  std::string deadline = kNoDeadline;  // YYYYMMDD
};

struct DecryptInputs {
  SecretText typed_text;  // the file's password or the master key
  std::string today;      // YYYYMMDD, the date the run compares deadlines with
};

struct ConversionContext {
  Env& env;
  std::string_view header_key;
  BatchCounters& counters;
  FileProgress* progress = nullptr;    // may be null
  std::string_view program_path = {};  // the running program's own file, never encrypted
  // Also the size of the pieces the source is read in.
  std::size_t write_buffer_bytes = kWriteBufferBytes;
  // What program_path names, looked up once for a run; when null, looked up for each file.
  const FileInfo* program_info = nullptr;
  // When set, small outputs join it and are made durable with others: the call then returns
  // kPending and the group reports the outcome. Null: each file is flushed on its own.
  DurableGroup* group = nullptr;
  // The outputs the run has made so far; an output whose name already holds one of them is
  // refused (a write error) rather than replacing it. Null: no such check.
  ProducedOutputs* produced_outputs = nullptr;
};

// Files whose path contains one of these (ASCII case ignored) are never encrypted.
inline constexpr std::string_view kSkipList[] = {"ORBWATCH.dll", "Kestrune.key", "Kestrune.exe",
                                                 "Master.Key"};

// A file as a conversion reaches it: the name in its open folder, where its output is made and
// from which it is deleted, whatever the folder's path names meanwhile; `path` spells it (the
// folder's path and the name) for the skip list, the output's name, reports and messages.
struct SourceInFolder {
  std::shared_ptr<Folder> folder;
  std::string name;
  std::string path;
};

// The source's folder is opened from the path (following links: the path is taken as it
// stands); a folder that cannot be opened is a read error.
FileReport EncryptFile(const std::string& source_path, const EncryptInputs& inputs,
                       const ConversionContext& context);
FileReport DecryptFile(const std::string& source_path, const DecryptInputs& inputs,
                       const ConversionContext& context);
FileReport EncryptFile(const SourceInFolder& source, const EncryptInputs& inputs,
                       const ConversionContext& context);
FileReport DecryptFile(const SourceInFolder& source, const DecryptInputs& inputs,
                       const ConversionContext& context);

}  // namespace kestrune
