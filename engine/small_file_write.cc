#include "engine/small_file_write.h"

#include <limits>

#include "engine/output_writer.h"

namespace kestrune {

Status WriteSmallFileDurably(Env& env, const std::string& path, std::span<const std::uint8_t> bytes,
                             std::uint32_t permissions, std::ostream* diagnostics) {
  if (bytes.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return Status::Error(Status::Code::kOther, "too large");
  }
  // A buffer that holds every byte, so they go out in one write at CloseOutput.
  OutputWriter writer(env, path, diagnostics, bytes.size() + 1);
  writer.SetFinalPermissions(permissions);
  if (Status written = writer.WriteOutput(bytes.data(), static_cast<std::int32_t>(bytes.size()));
      !written.ok()) {
    return written;
  }
  if (Status closed = writer.CloseOutput(); !closed.ok()) return closed;
  if (Status committed = writer.Commit(); !committed.ok()) return committed;
  writer.Finish();
  return Status::Ok();
}

}  // namespace kestrune
