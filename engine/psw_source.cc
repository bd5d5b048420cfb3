#include "engine/psw_source.h"

#include <utility>

#include "platform/secure_wipe.h"

namespace kestrune {
namespace {

OpenedSource Failed(SourceFault fault, Cause cause) {
  OpenedSource source;
  source.fault = fault;
  source.cause = std::move(cause);
  return source;
}

// What a source is, by name, then the file opened and what it is once open: a file swapped
// between the two looks is judged by what was opened.
template <typename StatName, typename OpenName>
OpenedSource OpenChecked(const StatName& stat_name, const OpenName& open_name) {
  FileInfo named;
  if (Status status = stat_name(&named); !status.ok()) {
    return Failed(SourceFault::kUnreadable, {FileCause::kCannotReadSize, status});
  }
  if (named.kind != FileInfo::Kind::kRegular) {
    return Failed(SourceFault::kUnreadable, FileCause::kNotRegularFile);
  }
  if (named.size == 0) return Failed(SourceFault::kEmpty, FileCause::kEmptyFile);
  OpenedSource source;
  if (Status status = open_name(&source.file); !status.ok()) {
    return Failed(SourceFault::kUnreadable, {FileCause::kCannotOpen, status});
  }
  if (Status status = source.file->Stat(&source.info); !status.ok()) {
    return Failed(SourceFault::kUnreadable, {FileCause::kCannotReadSize, status});
  }
  if (source.info.size == 0) return Failed(SourceFault::kEmpty, FileCause::kEmptyFile);
  return source;
}

// Reads the 80 bytes whole, going on after a short read; unseals them and wipes them.
PswSource WithHeader(OpenedSource opened, std::string_view header_key) {
  PswSource source;
  static_cast<OpenedSource&>(source) = std::move(opened);
  if (!source.ok()) return source;
  if (source.info.size < static_cast<std::int64_t>(kHeaderBytes)) {
    source.fault = SourceFault::kShorterThanHeader;
    source.cause = FileCause::kShorterThanHeader;
    return source;
  }
  SealedHeader sealed{};
  std::size_t filled = 0;
  while (filled < sealed.size()) {
    std::size_t got = 0;
    if (Status status = source.file->Read(sealed.data() + filled, sealed.size() - filled, &got);
        !status.ok()) {
      source.fault = SourceFault::kUnreadable;
      source.cause = {FileCause::kReadFailed, status};
      break;
    }
    if (got == 0) {
      source.fault = SourceFault::kShorterThanHeader;
      source.cause = FileCause::kShorterThanHeader;
      break;
    }
    filled += got;
  }
  if (source.ok()) source.header = UnsealHeader(sealed, header_key);
  SecureWipe(sealed.data(), sealed.size());
  return source;
}

}  // namespace

PswSource::~PswSource() { SecureWipe(&header, sizeof header); }

OpenedSource OpenRegularSource(Folder& folder, const std::string& name) {
  return OpenChecked(
      [&](FileInfo* info) { return folder.StatEntry(name, info); },
      [&](std::unique_ptr<SourceFile>* file) { return folder.OpenSource(name, file); });
}

OpenedSource OpenRegularSource(Env& env, const std::string& path) {
  return OpenChecked([&](FileInfo* info) { return env.StatPath(path, info); },
                     [&](std::unique_ptr<SourceFile>* file) { return env.OpenSource(path, file); });
}

PswSource OpenPswSource(Folder& folder, const std::string& name, std::string_view header_key) {
  return WithHeader(OpenRegularSource(folder, name), header_key);
}

PswSource OpenPswSource(Env& env, const std::string& path, std::string_view header_key) {
  return WithHeader(OpenRegularSource(env, path), header_key);
}

}  // namespace kestrune
