// Opening a source: OpenRegularSource checks what a name is, opens it and reads its size;
// OpenPswSource does the same for a .psw file and reads its whole 80-byte header, unsealed
// under the header key. Decryption and inspection both open .psw files here, so they meet the
// same file the same way and name every failure alike. The unsealed header is wiped when the
// PswSource goes; the sealed bytes read are wiped at once. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/file_outcome.h"
#include "engine/psw_format.h"
#include "platform/env.h"

namespace kestrune {

enum class SourceFault {
  kNone,
  kUnreadable,         // no size, not a regular file, cannot be opened, or a read failed
  kEmpty,              // no bytes at all
  kShorterThanHeader,  // fewer bytes than a .psw header (PswSource only)
};

struct OpenedSource {
  SourceFault fault = SourceFault::kNone;
  Cause cause;  // why, when fault is not kNone
  // Set once the file is open and its size read, also when its header then could not be read
  // (kShorterThanHeader, or a read error): checks on the opened file may still come first.
  std::unique_ptr<SourceFile> file;
  FileInfo info;  // what the open file is (kind and size checked again on it)

  bool ok() const { return fault == SourceFault::kNone; }
};

// An opened source whose header has been read; `file` stands at the first byte after it.
struct PswSource : OpenedSource {
  PswSource() = default;
  PswSource(PswSource&&) = default;
  PswSource& operator=(PswSource&&) = delete;
  ~PswSource();

  FileHeader header;  // unsealed; meaningful only when ok()
};

// The name in `folder` (never following a link), or the file at `path` (Env::StatPath and
// Env::OpenSource: a final link is not followed either). Anything but a regular file, and any
// file whose size cannot be read or that cannot be opened, is kUnreadable.
OpenedSource OpenRegularSource(Folder& folder, const std::string& name);
OpenedSource OpenRegularSource(Env& env, const std::string& path);

// As OpenRegularSource, then the header read whole (short reads are read on from where they
// stopped): a file under 80 bytes is kShorterThanHeader, a read that fails is kUnreadable.
PswSource OpenPswSource(Folder& folder, const std::string& name, std::string_view header_key);
PswSource OpenPswSource(Env& env, const std::string& path, std::string_view header_key);

}  // namespace kestrune
