// TempFolder: a fresh folder under the system's temporary folder for one test, removed with
// everything in it when the object goes. Plus small helpers to make and read real files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_outcome.h"
#include "platform/env.h"

namespace kestrune::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` inside the folder, as the byte string the core takes: a '/' in `name`
  // becomes the separator the system writes, so paths compare equal to the core's own.
  std::string operator/(const std::string& name) const {
    return (path_ / std::filesystem::path(name).make_preferred()).string();
  }
  // Names of everything in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
};

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::size_t size, std::uint32_t seed);
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
void WriteText(const std::string& path, std::string_view text);
std::string ReadText(const std::string& path);
// The 07777 mode bits of what the path names (a final link is not followed).
std::uint32_t ModeOf(const std::string& path);
// The mode bits a regular file shows once given `mode` on this system: all of them on POSIX;
// on Windows only whether it may be written (0666, or 0444 read-only).
std::uint32_t ModeAsKept(std::uint32_t mode);
// The mode bits a folder shows once made or given `mode` on this system: all of them on POSIX;
// on Windows, where a folder takes its rights from its parent, always the same.
std::uint32_t FolderModeAsKept(std::uint32_t mode);

// The times of what the path names, read and set through the system's own calls (to the
// nanosecond on POSIX, to 100 ns on Windows).
FileTime ModifiedTimeOf(const std::string& path);
FileTime AccessTimeOf(const std::string& path);
void SetFileTimes(const std::string& path, FileTime time);
// Makes a FIFO (a named pipe in the file system) at `path`; POSIX only: throws on Windows,
// which has none.
void MakeFifo(const std::string& path);
// A source no conversion can read, for as long as the object lives: on POSIX a FIFO made at
// `path`; on Windows a file there that another handle holds open sharing nothing (the system has
// no FIFO in the file system). cause() is the read error's cause (its code and the system's
// reason).
class UnreadableSource {
 public:
  explicit UnreadableSource(const std::string& path);
  ~UnreadableSource();
  UnreadableSource(const UnreadableSource&) = delete;
  UnreadableSource& operator=(const UnreadableSource&) = delete;

  const Cause& cause() const { return cause_; }

 private:
  void* holder_ = nullptr;  // the other handle, on Windows
  Cause cause_;
};
// `time` as this system's file times hold it (cut to 100 ns steps on Windows).
FileTime TimeAsKept(FileTime time);
// Adds to the folder `root` what only this system lets these helpers make, for folder walks to
// meet: on POSIX four regular files whose names have a newline, bytes that are not UTF-8,
// Japanese (the narrow streams that write files speak the ANSI code page on Windows) and a
// backslash byte, symbolic links (a cycle from `sub` back to `root`, one to `root`'s a.txt,
// one to `sub`) and a FIFO; on Windows nothing. Returns how many regular files it added.
int AddSystemOnlyEntries(const std::string& root, const std::string& sub);

}  // namespace kestrune::testing
