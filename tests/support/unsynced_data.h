// UnsyncedData: a model of what a power cut leaves on disk, for tests. A FaultEnv given one
// reports every change it makes; the model keeps two views of the files below a root folder:
// what the running program sees, and what is durable. File contents become durable at the
// file's Sync or a Sync of the whole file system (a FileSystemHandle's); names created, renamed,
// linked or removed become durable at a SyncFolder of their folder or a Sync of the file system.
// A crash keeps only the durable view.
// It can also stop the machine after a chosen number of changes: every later change fails.
// Thread rule: calls are safe from any thread (one lock). Contents are held in memory, so
// it suits small files.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kestrune {

class UnsyncedData {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Everything below `root` (a real folder) as it is now counts as durable.
  explicit UnsyncedData(const std::string& root);

  // The machine stops after `changes` more changes have been made: the next one fails.
  void StopAfter(int changes);
  // Asked before each change: false once the machine has stopped (the change must fail).
  bool BeginChange();
  // Changes made so far (those allowed by BeginChange).
  int changes() const;

  // What the FaultEnv did. Paths are as the program named them. Created returns the new
  // file's number, which its Append and Sync name.
  int Created(const std::string& path);
  void Appended(int file, const std::uint8_t* bytes, std::size_t size);
  void Synced(int file);
  void Renamed(const std::string& from, const std::string& to);
  void Linked(const std::string& existing, const std::string& new_name);
  void Removed(const std::string& path);
  void FolderSynced(const std::string& folder);
  void FileSystemSynced();

  // What a restart after a crash now would find below the root: path -> content. A crash
  // drops everything unflushed; with kNamesKept every name change reached the disk anyway
  // (as a journal committed by other activity may do) while unflushed contents did not.
  enum class Crash { kUnflushedLost, kNamesKept };
  std::map<std::string, Bytes> AfterCrash(Crash crash = Crash::kUnflushedLost) const;

 private:
  struct Contents {
    Bytes live;
    Bytes durable;
  };

  static std::string Normal(const std::string& path);
  static std::string FolderOf(const std::string& normal_path);

  mutable std::mutex mutex_;
  std::vector<Contents> files_;
  std::map<std::string, int> live_names_;     // normal path -> file number
  std::map<std::string, int> durable_names_;  // normal path -> file number
  int changes_ = 0;
  int stop_after_ = -1;  // -1: never stops
};

}  // namespace kestrune
