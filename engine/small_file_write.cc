#include "engine/small_file_write.h"

#include <limits>

#include "engine/output_writer.h"

namespace kestrune {

Status StatusOfWriteFailure(const Cause& failure) {
  if (failure.ok() || !failure.status.ok()) return failure.status;
  if (failure.code == FileCause::kOutputNameIsFolder) {
    return Status::Error(Status::Code::kIsFolder, "a folder has the file's name");
  }
  return Status::Error(Status::Code::kOther, failure.code == FileCause::kNoWriteBuffer
                                                 ? "no memory for the write buffer"
                                                 : "the file could not be written");
}

Cause WriteSmallFileDurably(Env& env, const std::string& path, std::span<const std::uint8_t> bytes,
                            std::uint32_t permissions) {
  if (bytes.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return {FileCause::kUnknownFault, Status::Error(Status::Code::kOther, "too large"), path};
  }
  // A buffer that holds every byte, so they go out in one write at CloseOutput.
  OutputWriter writer(env, path, bytes.size() + 1);
  writer.SetFinalPermissions(permissions);
  if (Cause written = writer.WriteOutput(bytes.data(), static_cast<std::int32_t>(bytes.size()));
      !written.ok()) {
    return written;
  }
  if (Cause closed = writer.CloseOutput(); !closed.ok()) return closed;
  if (Cause committed = writer.Commit(); !committed.ok()) return committed;
  writer.Finish();
  return {};
}

}  // namespace kestrune
