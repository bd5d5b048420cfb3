// The window program's start-up sequence (RunWindowSession) through a session host with no
// toolkit and the window's logic over the fake window host: the single-instance guard first
// (a second start touches nothing), the stored master key and the command line reaching the
// window, the target list freed once the window has closed, the toolkit ended last. POSIX: the
// Windows guard is the session's mutex, held until the process ends, so its second start is
// tested on the real program (tests/win32/main_window_host_test.cc).
#include "ui/window/window_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/header_key.h"
#include "keys/master_key_store.h"
#include "platform/open_handoff.h"
#include "platform/path_syntax.h"
#include "platform/single_instance.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "tests/window/fake_window_host.h"

namespace kestrune::ui::testing {
namespace {

using kestrune::testing::kTestHeaderKey;
using kestrune::testing::TempFolder;

// Records each step the session asks of it and what the main window was given; the main window
// is the real logic over the fake window host, opened and then closed with a selection listed.
class FakeSessionHost final : public WindowSessionHost {
 public:
  FakeSessionHost(Env& env, std::vector<std::string> arguments)
      : env_(env), arguments_(std::move(arguments)) {}

  std::vector<std::string> ArgumentsAsGiven() override { return arguments_; }
  std::vector<std::string> StartToolkit() override {
    steps.push_back("start toolkit");
    return arguments_;
  }
  void RunMainWindow(MainWindowSettings settings) override {
    steps.push_back("run window");
    guard_free_during_run = AcquireSingleInstance(env_) != nullptr;
    handoff_listened = settings.open_handoff != nullptr;
    header_key = settings.header_key;
    master_key = std::string(settings.masterKey.Get().view());
    worker = &settings.worker;
    MainWindowLogic logic(window, std::move(settings));
    logic.OnInitDialog();
    // A selection never run: its paths are still listed when the window closes.
    worker->target_list().ResetTargetList();
    worker->target_list().AppendTarget("/never/run/a");
    worker->target_list().AppendTarget("/never/run/b");
  }
  void EndToolkit() override {
    steps.push_back("end toolkit");
    targets_left = worker->target_list().count();
    list_present = worker->target_list().present();
  }

  FakeWindowHost window;
  std::vector<std::string> steps;
  bool guard_free_during_run = true;
  bool handoff_listened = false;
  std::string header_key;
  std::string master_key;
  BatchWorker* worker = nullptr;
  int targets_left = -1;
  bool list_present = true;

 private:
  Env& env_;
  std::vector<std::string> arguments_;
};

class WindowSessionTest : public ::testing::Test {
 protected:
  WindowSessionTest() {
    auto& environment = env_.faults().environment;
    environment[kRuntimeFolderVariable] = temp_ / "runtime";
    environment["XDG_DATA_HOME"] = temp_ / "data";
    environment["XDG_CONFIG_HOME"] = temp_ / "config";
    environment["HOME"] = temp_ / "home";
    environment[kHeaderKeyVariable] = kTestHeaderKey;
    std::filesystem::create_directory(temp_ / "runtime");
    std::filesystem::permissions(temp_ / "runtime", std::filesystem::perms::owner_all);
  }

  TempFolder temp_;
  FaultEnv env_{DefaultEnv()};
};

TEST_F(WindowSessionTest, RunsTheWindowOverTheStoredKeyAndFreesTheListOnceItHasClosed) {
  ASSERT_TRUE(SaveMasterKey(env_, kTestHeaderKey, SecretText("stored")).ok());
  FakeSessionHost host(env_, {temp_ / "doc"});
  RunWindowSession(env_, host);

  EXPECT_EQ(host.steps, (std::vector<std::string>{"start toolkit", "run window", "end toolkit"}));
  EXPECT_FALSE(host.guard_free_during_run) << "the guard is held while the window runs";
  EXPECT_TRUE(host.handoff_listened);
  EXPECT_FALSE(std::filesystem::exists(temp_ / "runtime/Kestrune.socket"))
      << "the hand-off's socket goes with the window";
  EXPECT_EQ(host.header_key, kTestHeaderKey);
  EXPECT_EQ(host.master_key, "stored");
  // The window opened with the key in force (the bars, not the key button) and took the
  // command line's path in.
  EXPECT_FALSE(host.window.controls[ControlId::kMasterKeyButton].shown);
  EXPECT_TRUE(host.window.controls[ControlId::kFileProgress].shown);
  EXPECT_EQ(host.window.controls[ControlId::kPathEdit].text, temp_ / "doc");
  EXPECT_TRUE(host.window.TimerRunning(WindowTimer::kTakePath));
  EXPECT_EQ(host.targets_left, 0);
  EXPECT_FALSE(host.list_present);
  // Once the session is over, the next start holds the guard.
  EXPECT_NE(AcquireSingleInstance(env_), nullptr);
}

TEST_F(WindowSessionTest, WithoutAStoredKeyTheWindowOpensWithNone) {
  FakeSessionHost host(env_, {});
  RunWindowSession(env_, host);
  EXPECT_EQ(host.master_key, "");
  EXPECT_TRUE(std::filesystem::exists(temp_ / "data"));  // made by loading the master key
  EXPECT_TRUE(host.window.controls[ControlId::kMasterKeyButton].shown);
  EXPECT_FALSE(host.window.controls[ControlId::kFileProgress].shown);
  EXPECT_FALSE(host.window.TimerRunning(WindowTimer::kTakePath));
}

TEST_F(WindowSessionTest, ASecondStartTouchesNothingWhileTheFirstHoldsTheGuard) {
  const std::unique_ptr<SingleInstance> first = AcquireSingleInstance(env_);
  ASSERT_NE(first, nullptr);
  FakeSessionHost second(env_, {temp_ / "doc"});
  RunWindowSession(env_, second);
  EXPECT_TRUE(second.steps.empty());
  // Not even the data folder, which loading the master key would make.
  EXPECT_FALSE(std::filesystem::exists(temp_ / "data"));
}

// Only `PATH PASSWORD` has a password for the host to take off the command line; `--open` with
// one path holds nothing secret.
TEST(HoldsPasswordTest, OnlyThePlainFormWithTwoArguments) {
  EXPECT_TRUE(HoldsPassword({"/doc", "secret"}));
  EXPECT_FALSE(HoldsPassword({"--open", "/doc"}));
  EXPECT_FALSE(HoldsPassword({"/doc"}));
  EXPECT_FALSE(HoldsPassword({"--open", "/a", "/b"}));
}

// What the listener has been given, polled until a message has come or a second has passed.
std::vector<std::vector<std::string>> ArrivedAtListener(Env& env, OpenHandoffListener& listener) {
  std::vector<std::vector<std::string>> arrived;
  for (int poll = 0; poll < 100 && arrived.empty(); ++poll) {
    arrived = listener.TakeArrivedPaths();
    if (arrived.empty()) env.SleepForMilliseconds(10);
  }
  return arrived;
}

// A second start given `--open` hands its paths to the running window's listener, a relative
// one joined to the second start's own working folder, and still starts nothing; one given the
// plain form hands nothing over.
TEST_F(WindowSessionTest, ASecondStartWithOpenHandsItsPathsOverAndOnlyThen) {
  const std::unique_ptr<SingleInstance> first = AcquireSingleInstance(env_);
  ASSERT_NE(first, nullptr);
  const std::unique_ptr<OpenHandoffListener> listener = ListenForOpenHandoff(env_);
  ASSERT_NE(listener, nullptr);

  FakeSessionHost plain(env_, {temp_ / "doc"});
  RunWindowSession(env_, plain);
  FakeSessionHost empty_open(env_, {"--open"});
  RunWindowSession(env_, empty_open);
  FakeSessionHost opening(env_, {"--open", temp_ / "a", "b c"});
  RunWindowSession(env_, opening);
  EXPECT_TRUE(plain.steps.empty());
  EXPECT_TRUE(empty_open.steps.empty());
  EXPECT_TRUE(opening.steps.empty());

  // Each sender has written all and closed before its session returned.
  std::string working_folder;
  ASSERT_TRUE(env_.WorkingFolder("", &working_folder).ok());
  EXPECT_EQ(
      ArrivedAtListener(env_, *listener),
      (std::vector<std::vector<std::string>>{{temp_ / "a", JoinPath(working_folder, "b c")}}));
  EXPECT_TRUE(listener->TakeArrivedPaths().empty());
  EXPECT_FALSE(std::filesystem::exists(temp_ / "data"));
}

// A second start that cannot read its working folder hands nothing over, not even its absolute
// paths, and says why on standard error; one whose paths are all absolute needs no working
// folder and hands them over.
TEST_F(WindowSessionTest, ASecondStartThatCannotReadItsWorkingFolderHandsNothingOver) {
  const std::unique_ptr<SingleInstance> first = AcquireSingleInstance(env_);
  ASSERT_NE(first, nullptr);
  const std::unique_ptr<OpenHandoffListener> listener = ListenForOpenHandoff(env_);
  ASSERT_NE(listener, nullptr);
  env_.faults().working_folder = FaultSwitch::FromNth(1);

  std::ostringstream standard_error;
  std::streambuf* const saved = std::cerr.rdbuf(standard_error.rdbuf());
  FakeSessionHost relative(env_, {"--open", temp_ / "a", "notes.txt"});
  RunWindowSession(env_, relative);
  const std::string said_on_relative = standard_error.str();
  FakeSessionHost absolute(env_, {"--open", temp_ / "b"});
  RunWindowSession(env_, absolute);
  std::cerr.rdbuf(saved);

  EXPECT_EQ(said_on_relative,
            "kestrune: nothing was handed to the open window: read the working folder: injected "
            "fault: working folder\n");
  EXPECT_EQ(standard_error.str(), said_on_relative) << "the absolute paths went without a word";
  // The absolute start's message comes alone: the first sent none.
  EXPECT_EQ(ArrivedAtListener(env_, *listener),
            (std::vector<std::vector<std::string>>{{temp_ / "b"}}));
  EXPECT_TRUE(relative.steps.empty());
}

}  // namespace
}  // namespace kestrune::ui::testing
