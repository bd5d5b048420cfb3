#include "engine/conversion_verdicts.h"

#include <string>

#include "engine/header_verdict.h"

namespace kestrune {

FileOutcome OutcomeOf(SourceFault fault) {
  switch (fault) {
    case SourceFault::kEmpty:
      return FileOutcome::kPassedOver;
    case SourceFault::kShorterThanHeader:
      return FileOutcome::kNotProtected;
    case SourceFault::kNone:
    case SourceFault::kUnreadable:
      break;
  }
  return FileOutcome::kReadError;
}

std::optional<FileReport> RefuseEncryption(std::string_view password, std::string_view master_key) {
  if (FitsTextField(password) && FitsTextField(master_key)) return std::nullopt;
  return FileReport{FileOutcome::kRefused,
                    "the password does not fit the header (over 31 bytes or a zero byte)"};
}

std::optional<FileReport> RefuseDecryption(const FileHeader& header, std::int64_t file_size,
                                           std::string_view typed, std::string_view today) {
  if (!HeaderHoldsFile(header, file_size)) {
    return FileReport{FileOutcome::kNotProtected,
                      "not a .psw file sealed under this installation's header key"};
  }
  switch (WhatTextOpens(header, typed, today)) {
    case TextOpens::kPassword:
    case TextOpens::kMasterKey:
      return std::nullopt;
    case TextOpens::kPasswordExpired:
      return FileReport{FileOutcome::kExpired, "the decryption deadline has passed"};
    case TextOpens::kNothing:
      break;
  }
  return FileReport{FileOutcome::kNotAuthorised, "neither the password nor the master key matches"};
}

std::optional<FileReport> ReportOfStreamFault(StreamFault fault, std::string_view sink_failure) {
  switch (fault) {
    case StreamFault::kNone:
      return std::nullopt;
    case StreamFault::kSinkRefused:
      return FileReport{FileOutcome::kWriteError, std::string(sink_failure)};
    case StreamFault::kMoreThanRecorded:
      return FileReport{FileOutcome::kReadError, "the file changed size while it was read"};
    case StreamFault::kFewerThanRecorded:
      return FileReport{FileOutcome::kReadError, "the file became shorter while it was read"};
    case StreamFault::kTailMissing:
      return FileReport{FileOutcome::kReadError, "the file ends before its last bytes"};
    case StreamFault::kTailDamaged:
      return FileReport{FileOutcome::kReadError, "the file's last block is damaged"};
    case StreamFault::kBytesAfterLastChunk:
      // No tail recorded, yet bytes follow the last chunk: counted as a failed write.
      return FileReport{FileOutcome::kWriteError, "unexpected bytes after the last chunk"};
  }
  return FileReport{FileOutcome::kReadError, "unknown conversion fault"};
}

}  // namespace kestrune
