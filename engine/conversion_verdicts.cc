/*
 * Turns a fault or a failed check into the report that ends one file's conversion, or into nothing
 * when the conversion may go on. Encryption is judged by the two texts alone; decryption by the
 * header first, then the typed text and the date, then the file's size. Once bytes are flowing, a
 * stream's fault is translated instead. Nothing here keeps state or counts outcomes; that is left
 * to the caller.
 */
#include "engine/conversion_verdicts.h"

#include <string>

#include "engine/header_verdict.h"
#include "engine/text.h"

namespace kestrune {

FileOutcome OutcomeOf(SourceFault fault) {
  switch (fault) {
    case SourceFault::kEmpty:
      return FileOutcome::kPassedOver;
    case SourceFault::kShorterThanHeader:
      return FileOutcome::kNotProtected;
    // kNone shares the read error with kUnreadable, so ask only about a source that failed.
    case SourceFault::kNone:
    case SourceFault::kUnreadable:
      break;
  }
  return FileOutcome::kReadError;
}

std::optional<FileReport> RefuseEncryption(std::string_view password, std::string_view master_key) {
  if (FitsTextField(password) && FitsTextField(master_key)) return std::nullopt;
  return FileReport{FileOutcome::kRefused, FileCause::kPasswordDoesNotFit};
}

std::optional<FileReport> RefuseDecryption(const FileHeader& header, std::int64_t file_size,
                                           std::string_view typed, std::string_view today) {
  // Must come first: the later steps rely on fields that mean nothing in a header that did not
  // open.
  if (!HeaderHoldsFile(header, file_size)) {
    return FileReport{FileOutcome::kNotProtected, FileCause::kNotSealedHere};
  }
  switch (WhatTextOpens(header, typed, today)) {
    case TextOpens::kPassword:
    case TextOpens::kMasterKey:
      break;
    case TextOpens::kPasswordExpired:
      return FileReport{FileOutcome::kExpired, FileCause::kDeadlinePassed};
    case TextOpens::kNothing:
      return FileReport{FileOutcome::kNotAuthorised, FileCause::kNoTextMatches};
  }
  // Cut short before it was opened: said as such, not met later as a file that shrank.
  const std::int64_t implied = ProtectedFileSize(header.original_size);
  // Only a shortfall is refused: were the implied size 1,000, a file of 999 bytes would be
  // reported, while 1,000 or 1,001 would go on.
  if (file_size < implied) {
    return FileReport{FileOutcome::kReadError,
                      {FileCause::kShorterThanItsHeader, Status::Ok(), FormatThousands(implied),
                       static_cast<std::uint64_t>(file_size)}};
  }
  return std::nullopt;
}

std::optional<FileReport> ReportOfStreamFault(StreamFault fault, const Cause& sink_failure) {
  switch (fault) {
    case StreamFault::kNone:
      return std::nullopt;
    case StreamFault::kSinkRefused:
      return FileReport{FileOutcome::kWriteError, sink_failure};
    case StreamFault::kMoreThanRecorded:
      return FileReport{FileOutcome::kReadError, FileCause::kChangedSize};
    case StreamFault::kFewerThanRecorded:
      return FileReport{FileOutcome::kReadError, FileCause::kBecameShorter};
    case StreamFault::kTailMissing:
      return FileReport{FileOutcome::kReadError, FileCause::kTailMissing};
    case StreamFault::kTailDamaged:
      return FileReport{FileOutcome::kReadError, FileCause::kTailDamaged};
    case StreamFault::kBytesAfterLastChunk:
      // No tail recorded, yet bytes follow the last chunk: counted as a failed write.
      return FileReport{FileOutcome::kWriteError, FileCause::kBytesAfterLastChunk};
  }
  // Reached only by a value that matches no case above.
  return FileReport{FileOutcome::kReadError, FileCause::kUnknownFault};
}

}  // namespace kestrune
