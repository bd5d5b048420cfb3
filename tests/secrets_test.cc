// Secrets and modes: a wipe that clears a text's whole buffer; no password in what the
// command line prints, whatever goes wrong; no core dump of a process that may hold one; the
// terminal prompt's refusal of an over-long line; nothing the product creates is writable by
// others, even under umask 0.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "engine/output_writer.h"
#include "keys/data_folder.h"
#include "keys/master_key_store.h"
#include "platform/process_exposure.h"
#include "platform/secure_wipe.h"
#include "platform/terminal.h"
#include "tests/support/cli_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(SecureWipeTest, ClearsTheWholeBufferOfAText) {
  std::string text(40, 'x');
  text.reserve(100);
  text.assign("a password that will be wiped");
  const char* buffer = text.data();
  const std::size_t capacity = text.capacity();
  SecureWipe(text);
  EXPECT_TRUE(text.empty());
  ASSERT_EQ(text.data(), buffer) << "the buffer must still be the text's own";
  for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(buffer[i], '\0') << "byte " << i;
}

TEST(PasswordExposureTest, NoRunPrintsThePassword) {
  constexpr char kPassword[] = "Zebra-Quartz-77";
  testing::TempFolder root;
  testing::WriteFile(root / "pw", Bytes(kPassword, kPassword + sizeof kPassword - 1));
  testing::WriteFile(root / "other-pw", {'n', 'o', 'p', 'e'});
  testing::WriteFile(root / "doc", testing::RandomBytes(3'000, 1));
  struct Case {
    std::vector<std::string> args;
    std::optional<std::uint64_t> file_size_limit;
  };
  const std::vector<Case> cases = {
      {{"encrypt", "--password", kPassword, root / "doc"}, {}},
      {{"encrypt", std::string("--password=") + kPassword, root / "doc"}, {}},
      {{"encrypt", "--password-file", root / "pw", root / "doc"}, 1'000},  // write error
      {{"encrypt", "--password-file", root / "pw", root / "doc"}, {}},
      {{"decrypt", "--password-file", root / "other-pw", root / "doc.psw"}, {}},  // wrong one
      {{"encrypt", "--password-file", root / "pw", root / "missing"}, {}},
  };
  for (const Case& run : cases) {
    testing::CliProcess process(
        testing::CliProgramPath(),
        {.args = run.args,
         .environment = {{"XDG_DATA_HOME", root / "data"}, {"ProgramData", ""}},
         .file_size_limit = run.file_size_limit,
         .capture_folder = root.path().string()});
    (void)process.Wait();
    EXPECT_THAT(process.out() + process.err(), Not(HasSubstr(kPassword))) << run.args[1];
  }
}

// The terminal prompt on a real terminal (a pseudo-terminal the child has as its controlling
// one): a line longer than its buffer is refused, and read to its end, so that the next
// prompt gets the next line and none of the long one.
TEST(TerminalPromptTest, ALineLongerThanTheBufferIsRefusedAndLeavesNothingBehind) {
  int terminal = -1;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<SecretPrompt> prompt = NewTerminalPrompt();
    SecretText first;
    SecretText second;
    const Status too_long = prompt->ReadSecret("Password: ", &first);
    const Status next = prompt->ReadSecret("Password: ", &second);
    ::_exit((too_long.ok() ? 1 : 0) | (too_long.message() == kSecretLineTooLong ? 0 : 2) |
            (first.empty() ? 0 : 4) | (next.ok() ? 0 : 8) | (second.view() == "short" ? 0 : 16));
  }
  // Each line is typed once its prompt has turned echo off: the prompt flushes what was typed
  // before (TCSAFLUSH). What the child writes is read meanwhile, or it could block.
  std::string shown;
  const auto type_at_prompt = [&](int prompts, const std::string& line) {
    for (int waited = 0; waited < 1000; ++waited) {
      struct pollfd ready {
        terminal, POLLIN, 0
      };
      char output[256];
      if (::poll(&ready, 1, 10) == 1) {
        const ssize_t got = ::read(terminal, output, sizeof output);
        if (got > 0) shown.append(output, static_cast<std::size_t>(got));
      }
      struct termios mode {};
      int seen = 0;
      for (std::size_t at = shown.find("Password: "); at != std::string::npos;
           at = shown.find("Password: ", at + 1)) {
        ++seen;
      }
      if (seen >= prompts && ::tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ECHO) == 0) {
        return ::write(terminal, line.data(), line.size()) == static_cast<ssize_t>(line.size());
      }
    }
    return false;
  };
  EXPECT_TRUE(type_at_prompt(1, std::string(kMaxSecretLineBytes + 500, 'a') + "\n")) << shown;
  EXPECT_TRUE(type_at_prompt(2, "short\n")) << shown;
  int status = 0;
  for (int waited = 0; waited < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++waited) {
    ::usleep(10'000);
  }
  if (::waitpid(child, &status, WNOHANG) == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ::close(terminal);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 3, 0) << "the long line is not refused as too long";
  EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "the refused line was handed back";
  EXPECT_EQ(WEXITSTATUS(status) & 24, 0) << "the next prompt did not get the next line alone";
}

// The soft and hard "Max core file size" of a process, as the kernel shows it to others.
std::string CoreLimitsOf(std::intptr_t pid) {
  std::istringstream limits(testing::ReadText("/proc/" + std::to_string(pid) + "/limits"));
  for (std::string line; std::getline(limits, line);) {
    if (line.starts_with("Max core file size")) {
      std::istringstream fields(line.substr(std::string_view("Max core file size").size()));
      std::string soft, hard;
      fields >> soft >> hard;
      return soft + " " + hard;
    }
  }
  return "(no core line)";
}

// In a child, so this process keeps its own settings: from a dumpable process with a core
// limit, the start-up call leaves one that is not dumpable and may write no core file.
TEST(ProcessExposureTest, TheStartUpCallLeavesNoCoreAndNoDump) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit some_core {};
    some_core.rlim_cur = some_core.rlim_max = 1 << 20;
    if (::setrlimit(RLIMIT_CORE, &some_core) != 0 || ::prctl(PR_GET_DUMPABLE) != 1) ::_exit(9);
    KeepSecretsOutOfDumps();
    struct rlimit core {};
    ::getrlimit(RLIMIT_CORE, &core);
    ::_exit((::prctl(PR_GET_DUMPABLE) == 0 ? 0 : 1) | (core.rlim_cur == 0 ? 0 : 2) |
            (core.rlim_max == 0 ? 0 : 4));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 9) << "the child could not set its starting state";
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "still dumpable";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "a soft core limit above 0";
  EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "a hard core limit above 0";
}

// The real kestrune-cli, started with a core limit, waiting for its password (a FIFO no one
// has written yet): the kernel shows no core file size for it.
TEST(ProcessExposureTest, TheCommandLineWaitsForItsPasswordWithNoCoreLimit) {
  testing::TempFolder root;
  testing::WriteFile(root / "doc", testing::RandomBytes(100, 2));
  const std::string fifo = root / "password";
  testing::MakeFifo(fifo);
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_CORE, &saved), 0);
  struct rlimit some_core = saved;
  some_core.rlim_cur = std::min<rlim_t>(saved.rlim_max, 1 << 20);
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &some_core), 0);  // the child inherits it
  testing::CliProcess process(
      testing::CliProgramPath(),
      {.args = {"encrypt", "--password-file", fifo, root / "doc"},
       .environment = {{"XDG_DATA_HOME", root / "data"}, {"ProgramData", ""}},
       .file_size_limit = {},
       .capture_folder = root.path().string()});
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &saved), 0);
  ASSERT_NE(some_core.rlim_cur, 0u) << "this machine allows no core limit to start from";
  // A writer can open the FIFO once the program has opened it to read the password.
  int writer = -1;
  for (int tries = 0; tries < 1000 && writer < 0 && process.Running(); ++tries) {
    writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) ::usleep(10'000);
  }
  ASSERT_GE(writer, 0) << "the program never opened its password file: " << process.err();
  EXPECT_EQ(CoreLimitsOf(process.native()), "0 0");
  ASSERT_EQ(::write(writer, "pw\n", 3), 3);
  ::close(writer);
  EXPECT_EQ(process.Wait(), 0) << process.err();
  EXPECT_TRUE(fs::exists(root / "doc.psw"));
}

struct ModeCase {
  const char* variable;  // the data folder's variable
  std::uint32_t key_mode;
};

class CreatedModesTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CreatedModesTest, NothingCreatedIsWritableByOthersUnderUmaskZero) {
  testing::TempFolder root;
  testing::ScopedEnvironment environment;
  environment.SetUmask(0);
  environment.Set(kMachineDataVariable, std::nullopt);
  environment.Set(GetParam().variable, root / "data/base");
  Env& env = *DefaultEnv();
  ASSERT_TRUE(SaveMasterKey(env, testing::kTestHeaderKey, SecretText("machine key")).ok());

  // Sources as a umask of 0 makes them (rw for everyone), then a round trip through the CLI.
  fs::create_directories(root / "docs/inner");
  ::chmod((root / "docs").c_str(), 0755);  // the test's own folders are not in question
  ::chmod((root / "docs/inner").c_str(), 0755);
  for (const char* name : {"docs/a", "docs/inner/b"}) {
    testing::WriteFile(root / name, testing::RandomBytes(1'000, 3));
    ::chmod((root / name).c_str(), 0666);
  }
  testing::WriteFile(root / "pw", {'p', 'w'});
  testing::ScriptedPrompt prompt;
  prompt.available = false;
  CliServices services{env, prompt, testing::kTestHeaderKey, 0};
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(
      RunCli({"encrypt", "--password-file", root / "pw", root / "docs"}, in, out, err, services),
      kExitOk)
      << err.str();
  ASSERT_EQ(
      RunCli({"decrypt", "--password-file", root / "pw", root / "docs"}, in, out, err, services),
      kExitOk)
      << err.str();
  // An output whose folders are missing gets them made.
  OutputWriter writer(env, root / "made/on/the/way/out", 1'000'000);
  const std::uint8_t byte = 1;
  ASSERT_TRUE(writer.WriteOutput(&byte, 1).ok());
  ASSERT_TRUE(writer.CloseOutput().ok());
  ASSERT_TRUE(writer.Commit().ok());
  writer.Finish();

  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
    if (entry.path() == root / "pw") continue;  // the test's own
    EXPECT_EQ(testing::ModeOf(entry.path().string()) & 0002, 0u) << entry.path();
    ++checked;
  }
  EXPECT_GE(checked, 12);
  std::optional<DataFolder> data = GetDataFolder(env);
  ASSERT_TRUE(data);
  EXPECT_EQ(testing::ModeOf(MasterKeyPath(*data)), GetParam().key_mode);
}

INSTANTIATE_TEST_SUITE_P(DataFolders, CreatedModesTest,
                         ::testing::Values(ModeCase{kUserDataVariable, 0600},
                                           ModeCase{kMachineDataVariable, 0644}),
                         [](const auto& info) {
                           return std::string(info.param.variable) == kUserDataVariable
                                      ? "PerUser"
                                      : "MachineWide";
                         });

}  // namespace
}  // namespace kestrune
