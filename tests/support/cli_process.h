// CliProcess: the built kestrune-cli (or another program) run as a child process, for tests
// that need a real process: signals, a file size limit, another user, a kill at any moment.
// Standard output and error go to files in a folder the caller names; standard input is the
// null device. One thread uses an object; the destructor kills a child still running and waits
// for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::testing {

// The kestrune-cli this build made, as this system names it.
std::string CliProgramPath();

struct CliProcessOptions {
  std::vector<std::string> args;
  // Variables set in the child's environment (an empty value removes the variable).
  std::vector<std::pair<std::string, std::string>> environment;
  // RLIMIT_FSIZE in the child, with SIGXFSZ ignored so a write past it fails with EFBIG.
  std::optional<std::uint64_t> file_size_limit;
  // POSIX only: the child runs as this user id, with the same group id and no other group.
  std::optional<std::uint32_t> run_as_user = std::nullopt;
  // Where out.txt and err.txt are written.
  std::string capture_folder;
};

class CliProcess {
 public:
  CliProcess(const std::string& program, const CliProcessOptions& options);
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  void Signal(int signal_number);
  // True while the child has not ended (reaps it when it has).
  bool Running();
  // Waits for the end: the exit status, or 128 + the signal that ended it.
  int Wait();
  std::string out() const;
  std::string err() const;
  // The child: its pid, or its process handle on Windows.
  std::intptr_t native() const { return process_; }

 private:
  void Reap(int wait_status);

  std::intptr_t process_ = -1;  // the child: its pid, or its process handle on Windows
  std::optional<int> status_;
  std::string capture_folder_;
};

// Runs to the end and returns the exit status.
int RunCliProcess(const CliProcessOptions& options);

}  // namespace kestrune::testing
