// The judgements that end one file's conversion early, as that file's report: a source that
// could not be opened, a header the typed text does not open, a stream's fault. EncryptFile
// and DecryptFile report through these, and so does every other front end that runs the
// streams (the offline page), so a file meets the same outcome and the same cause everywhere.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/file_outcome.h"
#include "engine/psw_format.h"
#include "engine/psw_source.h"
#include "engine/psw_stream.h"

namespace kestrune {

// An empty file is passed over, a file shorter than a header is no .psw file, anything else
// that kept a source from opening is a read error.
FileOutcome OutcomeOf(SourceFault fault);

// Why a file is not encrypted with these texts: either one over 31 bytes or with a zero byte
// (kRefused). Nothing when both fit the header.
std::optional<FileReport> RefuseEncryption(std::string_view password, std::string_view master_key);

// Why the .psw file of `file_size` bytes with this unsealed header is not deciphered with
// `typed` today: a header that did not open (kNotProtected), the password past its deadline
// (kExpired), neither text matching (kNotAuthorised), or a file shorter than its header implies
// (kReadError, kShorterThanItsHeader: cut short before it was opened). Nothing when the body
// may be deciphered (under the file's password, whichever text opened it).
std::optional<FileReport> RefuseDecryption(const FileHeader& header, std::int64_t file_size,
                                           std::string_view typed, std::string_view today);

// The report of a stream's fault (nothing for kNone); `sink_failure` is the cause given when
// the sink refused the bytes.
std::optional<FileReport> ReportOfStreamFault(StreamFault fault, const Cause& sink_failure);

}  // namespace kestrune
