/*
 * Runs a program as a child process and captures what it writes. The constructor forks; the child
 * ties its standard streams to files in the capture folder, applies the requested limits and user,
 * and execs. Afterwards the parent polls with Running or blocks with Wait, and both store the
 * ending through Reap in status_. Once status_ is set the process id is left alone, because the
 * system may reuse it. The output readers return the files as they stand, so complete output needs
 * an ended process.
 */
#include "tests/support/cli_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kestrune::testing {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In the child, between fork and exec: only async-signal-safe calls and plain memory reads.
[[noreturn]] void ExecChild(const std::string& program, const std::vector<char*>& argv,
                            const CliProcessOptions& options, const std::string& out,
                            const std::string& err) {
  // A child that reads standard input meets end of file at once instead of waiting on the test's
  // terminal.
  int in_fd = ::open("/dev/null", O_RDONLY);
  // Both capture files are opened before the user changes below, so they are created with the
  // parent's rights.
  int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in_fd < 0 || out_fd < 0 || err_fd < 0) ::_exit(127);
  ::dup2(in_fd, 0);
  ::dup2(out_fd, 1);
  ::dup2(err_fd, 2);
  // With SIGXFSZ ignored, which exec preserves, a write beyond the limit fails with EFBIG instead
  // of killing the program.
  if (options.file_size_limit) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = *options.file_size_limit;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
  }
  if (options.run_as_user) {
    const auto id = static_cast<uid_t>(*options.run_as_user);
    // Groups go first: after setuid the process no longer has the privilege to change them. The
    // one number serves as both user and group id.
    if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(127);
  }
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

std::string CliProgramPath() { return KESTRUNE_CLI_PATH; }

CliProcess::CliProcess(const std::string& program, const CliProcessOptions& options)
    : capture_folder_(options.capture_folder) {
  std::vector<std::string> words{program};
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // argv points into the strings of `words`, so `words` must stay unchanged until the fork.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string out = capture_folder_ + "/out.txt";
  const std::string err = capture_folder_ + "/err.txt";
  // The environment is set in the parent around fork (setenv is not safe in the child).
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const auto& [name, value] : options.environment) {
    const char* old = ::getenv(name.c_str());
    // The old value is copied because setenv or unsetenv may invalidate the pointer getenv
    // returned.
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    // An empty value removes the variable, so a child cannot be given one that is set but empty.
    if (value.empty()) {
      ::unsetenv(name.c_str());
    } else {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  const pid_t pid = ::fork();
  process_ = pid;
  if (pid == 0) ExecChild(program, argv, options, out, err);
  // Only the parent gets here, as ExecChild does not return. Restoring comes before the fork check
  // so that a throw also leaves the environment as it was.
  for (const auto& [name, value] : saved) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  if (pid < 0) throw std::runtime_error("fork failed");
}

CliProcess::~CliProcess() {
  // Running also reaps a child that has already ended; one still alive is killed and waited for,
  // so no zombie stays behind.
  if (Running()) {
    Signal(SIGKILL);
    (void)Wait();
  }
}

void CliProcess::Signal(int signal_number) {
  if (!status_) ::kill(static_cast<pid_t>(process_), signal_number);
}

void CliProcess::Reap(int wait_status) {
  // Folds both endings into one number as shells do: exit code 3 gives 3, death by SIGKILL (9)
  // gives 128 + 9 = 137.
  status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

bool CliProcess::Running() {
  if (status_) return false;
  int wait_status = 0;
  if (::waitpid(static_cast<pid_t>(process_), &wait_status, WNOHANG) == process_) {
    Reap(wait_status);
    return false;
  }
  return true;
}

int CliProcess::Wait() {
  // A child can be reaped only once, so later calls answer from the stored status.
  if (!status_) {
    int wait_status = 0;
    while (::waitpid(static_cast<pid_t>(process_), &wait_status, 0) < 0) {
    }
    Reap(wait_status);
  }
  return *status_;
}

std::string CliProcess::out() const { return Slurp(capture_folder_ + "/out.txt"); }
std::string CliProcess::err() const { return Slurp(capture_folder_ + "/err.txt"); }

}  // namespace kestrune::testing
