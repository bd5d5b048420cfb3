#include "engine/file_conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "engine/conversion_verdicts.h"
#include "engine/progress_rule.h"
#include "engine/psw_source.h"
#include "engine/psw_stream.h"
#include "engine/text.h"

namespace kestrune {
namespace {

using Chunk = std::array<std::uint8_t, kChunkBytes>;

// The source's permission bits an output keeps: never write access for others, no set-id bits.
constexpr std::uint32_t kOutputPermissionBits = 0775;

// Pieces larger than this are never read at once, whatever the write buffer.
constexpr std::size_t kLargestReadPiece = std::size_t{16} << 20;

// One file on its way from source to output: the opened source, the output's writer, and
// the steps both directions share. Every path out of it counts exactly one outcome. The
// output's writer is the sink of the file's PswBodyStream.
class FileConversion final : public ByteSink {
 public:
  FileConversion(const ConversionContext& context, const SourceInFolder& source)
      : context_(context), source_(source), source_path_(source.path) {}
  ~FileConversion() override {
    SecureWipe(chunk_.data(), chunk_.size());
    if (piece_) SecureWipe(piece_.get(), piece_bytes_);
  }

  FileReport Report(FileOutcome outcome, Cause cause) {
    context_.counters.Count(outcome);
    if (writer_) writer_->Discard();
    return {outcome, std::move(cause)};
  }

  // The outcome when the source's path or the output's is too long for the format.
  std::optional<FileReport> RefuseLongPaths(std::size_t output_path_bytes) {
    if (source_path_.size() > kMaxPathBytes || output_path_bytes > kMaxPathBytes) {
      return Report(FileOutcome::kReadError, FileCause::kPathTooLong);
    }
    return std::nullopt;
  }

  // Takes the opened source (OpenRegularSource, OpenPswSource). Returns the outcome when it
  // could not be opened (an empty file is passed over; anything unreadable is a read error).
  // A .psw source whose header could not be read is opened all the same: its fault is the
  // caller's to report, after the checks on the opened file.
  std::optional<FileReport> TakeSource(OpenedSource& opened) {
    if (opened.file == nullptr) return Report(OutcomeOf(opened.fault), opened.cause);
    source_file_ = std::move(opened.file);
    source_info_ = opened.info;
    // The small files waiting in the group are settled before a file too large to join it
    // begins, so they are done (and shown done) before the long one is converted.
    DurableGroup* group = context_.group;
    if (group != nullptr && !group->Admits(source_info_.size) && group->HasWaiting()) {
      group->Settle();
    }
    return std::nullopt;
  }

  // A file with other names (hard links) is left alone: converting it under one name would
  // leave its content under the others, readable or to be restored again. Asked of the opened
  // file, which is what would be converted, before anything is written; `consequence` says
  // what converting one name would do (kOtherNamesEncrypting, kOtherNamesDecrypting).
  std::optional<FileReport> RefuseOtherNames(FileCause consequence) {
    const std::uint64_t names = source_info_.link_count;
    if (names <= 1) return std::nullopt;
    return Report(FileOutcome::kReadError, {consequence, Status::Ok(), {}, names});
  }

  const FileInfo& source_info() const { return source_info_; }

  // One read of up to `size` bytes into the chunk buffer.
  Status ReadOnce(std::size_t size, std::size_t* bytes_read) {
    return source_file_->Read(chunk_.data(), size, bytes_read);
  }

  // The output is created with the source's access. Also decides whether the output joins the
  // context's group: the group must hold its file system's handle before the first byte is
  // written. The outcome when the source's access cannot be read.
  std::optional<FileReport> StartOutput(const std::string& output_path) {
    FileAccess access;
    if (Status status = source_file_->ReadAccess(&access); !status.ok()) {
      return Report(FileOutcome::kReadError, {FileCause::kCannotReadAccess, status});
    }
    access.permissions &= kOutputPermissionBits;
    writer_ = std::make_unique<OutputWriter>(context_.env, source_.folder,
                                             std::string(PathBaseName(output_path)),
                                             context_.write_buffer_bytes);
    writer_->SetInitialAccess(std::move(access));
    writer_->RecordOutputsIn(context_.produced_outputs);
    DurableGroup* group = context_.group;
    joins_group_ = group != nullptr && group->Admits(source_info_.size) &&
                   group->WatchFileSystem(source_info_.device, *source_.folder);
    return std::nullopt;
  }

  std::optional<FileReport> Write(const std::uint8_t* bytes, std::size_t size) {
    if (!Put(bytes, size)) return Report(FileOutcome::kWriteError, write_failure_);
    return std::nullopt;
  }

  // The stream's converted bytes, to the output's writer; write_failure_ says why it refused.
  bool Put(const std::uint8_t* bytes, std::size_t size) override {
    write_failure_ = writer_->WriteOutput(bytes, static_cast<std::int32_t>(size));
    return write_failure_.ok();
  }

  // The next bytes read, through the stream to the output; the outcome when that fails.
  std::optional<FileReport> Convert(PswBodyStream& stream, std::uint8_t* bytes, std::size_t size) {
    return ReportFault(stream.Put(bytes, size, *this));
  }
  std::optional<FileReport> Finish(PswBodyStream& stream) {
    return ReportFault(stream.Finish(*this));
  }

  // Reads, converts and writes the whole chunks; the outcome when one fails. The source is
  // read in pieces of many chunks, which come out as chunk-by-chunk reading would see them: a
  // piece that comes back short converts the whole chunks it holds, then fails as the chunk
  // that met the end would have.
  std::optional<FileReport> ConvertChunks(std::int64_t chunks, PswBodyStream& stream) {
    ProgressRule progress(chunks);
    std::size_t piece_chunks = 0;
    std::uint8_t* piece = ReadPiece(chunks, &piece_chunks);
    for (std::int64_t i = 0; i < chunks;) {
      const std::size_t want =
          kChunkBytes * static_cast<std::size_t>(std::min<std::int64_t>(
                            static_cast<std::int64_t>(piece_chunks), chunks - i));
      std::size_t got = 0;
      if (Status status = source_file_->Read(piece, want, &got); !status.ok()) {
        return Report(FileOutcome::kReadError, {FileCause::kReadFailed, status});
      }
      const std::size_t whole = got / kChunkBytes;
      if (whole > 0) {
        if (auto failure = Convert(stream, piece, whole * kChunkBytes)) return failure;
        for (std::size_t k = 0; k < whole; ++k) {
          std::optional<int> position = progress.After(i + static_cast<std::int64_t>(k));
          if (position && context_.progress) context_.progress->SetFilePosition(*position);
        }
      }
      if (got != want) {
        return Report(FileOutcome::kReadError, FileCause::kBecameShorter);
      }
      i += static_cast<std::int64_t>(whole);
      if (context_.progress && context_.progress->StopRequested()) {
        return Report(FileOutcome::kStopped, FileCause::kStopped);
      }
    }
    return std::nullopt;
  }

  Chunk& chunk() { return chunk_; }

  // Closes both files, gives the output its final name and deletes the source. The output
  // gets the source's modification time and permission bits (kOutputPermissionBits).
  // A small output joins the context's group instead, which does the rest together with
  // others (kPending).
  FileReport Complete() {
    source_file_.reset();
    writer_->SetFinalAttributes(source_info_.modified,
                                source_info_.permissions & kOutputPermissionBits);
    if (joins_group_) writer_->LeaveFlushToCaller();
    if (Cause closed = writer_->CloseOutput(); !closed.ok()) {
      return Report(FileOutcome::kWriteError, std::move(closed));
    }
    if (joins_group_) {
      context_.group->Join(std::move(writer_), source_path_, source_.name, source_info_,
                           source_info_.size);
      return Report(FileOutcome::kPending, {});
    }
    if (Cause committed = writer_->Commit(); !committed.ok()) {
      return Report(FileOutcome::kWriteError, std::move(committed));
    }
    const FileReport removed =
        RemoveSourceAfterCommit(context_.env, *writer_, source_.name, source_info_);
    return Report(removed.outcome, removed.cause);
  }

 private:
  std::optional<FileReport> ReportFault(StreamFault fault) {
    std::optional<FileReport> report = ReportOfStreamFault(fault, write_failure_);
    if (!report) return std::nullopt;
    return Report(report->outcome, std::move(report->cause));
  }

  const ConversionContext& context_;
  const SourceInFolder& source_;
  const std::string& source_path_;
  std::unique_ptr<SourceFile> source_file_;
  FileInfo source_info_;
  // A buffer for reading up to `chunks` chunks at once, as large as the write buffer allows;
  // the chunk buffer when no larger one can be had.
  std::uint8_t* ReadPiece(std::int64_t chunks, std::size_t* piece_chunks) {
    const std::size_t largest = std::max<std::size_t>(
        1, std::min(context_.write_buffer_bytes, kLargestReadPiece) / kChunkBytes);
    const auto wanted = static_cast<std::size_t>(
        std::min<std::int64_t>(chunks, static_cast<std::int64_t>(largest)));
    if (wanted > 1) {
      piece_.reset(new (std::nothrow) std::uint8_t[wanted * kChunkBytes]);
      piece_bytes_ = piece_ ? wanted * kChunkBytes : 0;
    }
    if (!piece_) {
      *piece_chunks = 1;
      return chunk_.data();
    }
    *piece_chunks = wanted;
    return piece_.get();
  }

  std::unique_ptr<OutputWriter> writer_;
  Cause write_failure_;  // the last write's to writer_
  bool joins_group_ = false;
  Chunk chunk_{};
  std::unique_ptr<std::uint8_t[]> piece_;
  std::size_t piece_bytes_ = 0;
};

bool IsOnSkipList(const std::string& path) {
  return std::any_of(std::begin(kSkipList), std::end(kSkipList), [&](std::string_view pattern) {
    return FindTextNoCase(path, pattern, kPathCodePage) != kNoPosition;
  });
}

// True when the source is the running program's own file, whatever way the path spells it.
bool IsProgramFile(const ConversionContext& context, const FileInfo& source) {
  FileInfo program;
  if (context.program_info != nullptr) {
    program = *context.program_info;
  } else if (context.program_path.empty() ||
             !context.env.StatPath(std::string(context.program_path), &program).ok()) {
    return false;
  }
  return program.device == source.device && program.inode == source.inode;
}

// The source's own folder, opened from its path; the outcome counted when it cannot be.
std::optional<FileReport> OpenSourceFolder(const std::string& source_path,
                                           const ConversionContext& context,
                                           SourceInFolder* source) {
  const std::string_view name = PathBaseName(source_path);
  std::unique_ptr<Folder> folder;
  Status status = context.env.OpenFolder(
      std::string(source_path.substr(0, source_path.size() - name.size())), &folder);
  if (!status.ok()) {
    context.counters.Count(FileOutcome::kReadError);
    return FileReport{FileOutcome::kReadError, {FileCause::kCannotOpenFolder, status}};
  }
  *source = SourceInFolder{std::move(folder), std::string(name), source_path};
  return std::nullopt;
}

}  // namespace

FileReport EncryptFile(const SourceInFolder& source, const EncryptInputs& inputs,
                       const ConversionContext& context) {
  const std::string& source_path = source.path;
  FileConversion conversion(context, source);
  if (std::optional<FileReport> refusal =
          RefuseEncryption(inputs.password.view(), inputs.master_key.view())) {
    return conversion.Report(refusal->outcome, std::move(refusal->cause));
  }
  if (IsOnSkipList(source_path)) {
    return conversion.Report(FileOutcome::kPassedOver, FileCause::kProgramsOwnFile);
  }
  if (IsTemporaryOutputName(PathBaseName(source_path))) {
    return conversion.Report(FileOutcome::kPassedOver, FileCause::kTemporaryOutput);
  }
  if (IsKeptCopyName(PathBaseName(source_path))) {
    return conversion.Report(FileOutcome::kPassedOver, FileCause::kKeptCopy);
  }
  const std::string output_path = ProtectedPathFor(source_path);
  if (auto outcome = conversion.RefuseLongPaths(output_path.size())) return *outcome;
  OpenedSource opened = OpenRegularSource(*source.folder, source.name);
  if (auto outcome = conversion.TakeSource(opened)) return *outcome;
  if (IsProgramFile(context, conversion.source_info())) {
    return conversion.Report(FileOutcome::kPassedOver, FileCause::kRunningProgram);
  }
  if (auto refusal = conversion.RefuseOtherNames(FileCause::kOtherNamesEncrypting)) {
    return *refusal;
  }

  const std::int64_t size = conversion.source_info().size;
  const std::int64_t chunks = size / static_cast<std::int64_t>(kChunkBytes);
  const auto remainder = static_cast<std::size_t>(size % static_cast<std::int64_t>(kChunkBytes));

  FileHeader plain =
      MakeFileHeader(size, inputs.deadline, inputs.password.view(), inputs.master_key.view());
  PswEncryptStream stream(plain, context.header_key);
  SecureWipe(&plain, sizeof plain);
  if (auto failure = conversion.StartOutput(output_path)) return *failure;
  const SealedHeader& sealed = stream.sealed_header();
  if (auto failure = conversion.Write(sealed.data(), sealed.size())) return *failure;
  if (auto failure = conversion.ConvertChunks(chunks, stream)) return *failure;

  // The tail: one read that must bring exactly the R bytes the size promised. Anything else
  // means the file changed while it was read (a file that shrank by exactly R bytes too).
  Chunk& tail = conversion.chunk();
  std::size_t got = 0;
  if (Status read = conversion.ReadOnce(kChunkBytes, &got); !read.ok()) {
    return conversion.Report(FileOutcome::kReadError, {FileCause::kReadFailed, read});
  }
  if (got != remainder) return conversion.Report(FileOutcome::kReadError, FileCause::kChangedSize);
  if (auto failure = conversion.Convert(stream, tail.data(), got)) return *failure;
  if (auto failure = conversion.Finish(stream)) return *failure;
  return conversion.Complete();
}

FileReport DecryptFile(const SourceInFolder& source, const DecryptInputs& inputs,
                       const ConversionContext& context) {
  const std::string& source_path = source.path;
  FileConversion conversion(context, source);
  const std::string output_path = RestoredPathFor(source_path);
  if (auto outcome = conversion.RefuseLongPaths(source_path.size())) return *outcome;
  PswSource opened = OpenPswSource(*source.folder, source.name, context.header_key);
  if (auto outcome = conversion.TakeSource(opened)) return *outcome;
  if (auto refusal = conversion.RefuseOtherNames(FileCause::kOtherNamesDecrypting)) {
    return *refusal;
  }
  if (!opened.ok()) return conversion.Report(OutcomeOf(opened.fault), opened.cause);

  const FileHeader& header = opened.header;
  if (std::optional<FileReport> refusal = RefuseDecryption(
          header, conversion.source_info().size, inputs.typed_text.view(), inputs.today)) {
    return conversion.Report(refusal->outcome, std::move(refusal->cause));
  }
  const std::int64_t chunks = header.original_size / static_cast<std::int64_t>(kChunkBytes);
  if (auto failure = conversion.StartOutput(output_path)) return *failure;
  PswDecryptStream stream(header);
  if (auto failure = conversion.ConvertChunks(chunks, stream)) return *failure;

  // The tail: one read of up to 256 bytes; bytes beyond them are never looked at.
  Chunk& tail = conversion.chunk();
  std::size_t got = 0;
  if (Status read = conversion.ReadOnce(kChunkBytes, &got); !read.ok()) {
    return conversion.Report(FileOutcome::kReadError, {FileCause::kReadFailed, read});
  }
  if (auto failure = conversion.Convert(stream, tail.data(), got)) return *failure;
  if (auto failure = conversion.Finish(stream)) return *failure;
  return conversion.Complete();
}

FileReport EncryptFile(const std::string& source_path, const EncryptInputs& inputs,
                       const ConversionContext& context) {
  SourceInFolder source;
  if (auto failure = OpenSourceFolder(source_path, context, &source)) return *failure;
  return EncryptFile(source, inputs, context);
}

FileReport DecryptFile(const std::string& source_path, const DecryptInputs& inputs,
                       const ConversionContext& context) {
  SourceInFolder source;
  if (auto failure = OpenSourceFolder(source_path, context, &source)) return *failure;
  return DecryptFile(source, inputs, context);
}

}  // namespace kestrune
