// The window's rules through a host with no toolkit: opening state, the mode pair, the
// deadline, Esc and closing, the run button's refusals in order, a whole run on real files
// (from the button and from the command line), the selection inputs and their evaluation,
// the password boxes and the clipboard, the typed-text measures, the master key dialog and the
// notice popup. The same
// suite runs on every system, so both hosts stand on rules checked here.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "batch/selection_mode.h"
#include "keys/data_folder.h"
#include "keys/master_key_store.h"
#include "platform/path_syntax.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "tests/window/fake_window_host.h"
#include "texts/text_catalogue.h"
#include "ui/window/selection_rules.h"
#include "ui/window/typed_text.h"

namespace kestrune::ui::testing {
namespace {

// The window's Japanese text of `id` (the suite runs in Japanese).
std::string Ja(TextId id) { return std::string(JapaneseText(id)); }

using kestrune::testing::Bytes;
using kestrune::testing::kTestHeaderKey;
using kestrune::testing::TempFolder;

// Writes a file, making its folders first.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  kestrune::testing::WriteFile(path, bytes);
}

class WindowLogicTest : public ::testing::Test {
 protected:
  WindowLogicTest() {
    auto& environment = env_.faults().environment;
    environment["ProgramData"] = temp_ / "programdata";
    environment["XDG_DATA_HOME"] = temp_ / "data";
    environment["XDG_CONFIG_HOME"] = temp_ / "config";
    environment["HOME"] = temp_ / "home";
  }
  // The worker writes through the logic's displays: it ends before the logic goes.
  ~WindowLogicTest() override { worker_.WaitForWorker(); }

  MainWindowLogic& Open(std::vector<std::string> arguments = {},
                        OpenHandoffListener* open_handoff = nullptr) {
    logic_ = std::make_unique<MainWindowLogic>(
        host_, MainWindowSettings{env_, worker_, masterKey, kTestHeaderKey, std::move(arguments),
                                  &diagnostics_, open_handoff});
    logic_->OnInitDialog();
    return *logic_;
  }
  // A click on a check box: the box changes its state, then reports the click.
  void ClickBox(ControlId id) {
    host_.controls[id].checked = !host_.controls[id].checked;
    logic_->OnCommand(id);
  }
  const FakeControl& Control(ControlId id) { return host_.controls[id]; }

  TempFolder temp_;
  FaultEnv env_{DefaultEnv()};
  BatchWorker worker_{env_};
  MasterKeyInForce masterKey;
  FakeWindowHost host_;
  std::ostringstream diagnostics_;  // the window's standard error
  std::unique_ptr<MainWindowLogic> logic_;
};

TEST_F(WindowLogicTest, OpensInEncryptModeWithTheKeyButtonOrTheBarsButNeverBoth) {
  for (const bool key_set : {false, true}) {
    SCOPED_TRACE(key_set ? "with a master key" : "without a master key");
    host_.Reset();
    masterKey.Set(SecretText(key_set ? "master" : ""));
    MainWindowLogic& window = Open();
    EXPECT_EQ(Control(ControlId::kMasterKeyButton).shown, !key_set);
    EXPECT_EQ(Control(ControlId::kFileProgress).shown, key_set);
    EXPECT_EQ(Control(ControlId::kOverallProgress).shown, key_set);
    for (ControlId hidden :
         {ControlId::kOkButton, ControlId::kExitButton, ControlId::kClipboardCopy,
          ControlId::kDecryptPassword, ControlId::kDecryptMarker}) {
      EXPECT_FALSE(Control(hidden).shown) << static_cast<int>(hidden);
    }
    EXPECT_TRUE(Control(ControlId::kClipboardCopy).checked);
    EXPECT_TRUE(Control(ControlId::kEncryptMode).checked);
    EXPECT_FALSE(Control(ControlId::kDecryptMode).checked);
    EXPECT_EQ(Control(ControlId::kPasswordCaption).text, Ja(TextId::kEncryptCaption));
    EXPECT_EQ(Control(ControlId::kFileCount).text, "0");
    EXPECT_EQ(window.run_mode(), RunMode::kEncrypt);
    EXPECT_EQ(window.deadlineStamp(), "99991231");
    EXPECT_EQ(host_.focus, ControlId::kPathEdit);
    EXPECT_TRUE(host_.timers.empty());
  }
}

TEST_F(WindowLogicTest, TheModeBoxesAreAPairThatAlwaysShowsOneMode) {
  MainWindowLogic& window = Open();
  ClickBox(ControlId::kEncryptMode);  // the checked box: decryption
  EXPECT_EQ(window.run_mode(), RunMode::kDecrypt);
  EXPECT_TRUE(Control(ControlId::kDecryptMode).checked);
  EXPECT_FALSE(Control(ControlId::kEncryptMode).checked);
  EXPECT_TRUE(Control(ControlId::kDecryptPassword).shown);
  EXPECT_FALSE(Control(ControlId::kEncryptPassword).shown);
  EXPECT_FALSE(Control(ControlId::kAutoGenerate).shown);
  EXPECT_FALSE(Control(ControlId::kDeadline).enabled);
  EXPECT_TRUE(Control(ControlId::kDecryptMarker).shown);
  EXPECT_FALSE(Control(ControlId::kEncryptMarker).shown);
  EXPECT_EQ(Control(ControlId::kPasswordCaption).text, Ja(TextId::kDecryptCaption));
  ClickBox(ControlId::kDecryptMode);  // checked again: back to encryption
  EXPECT_EQ(window.run_mode(), RunMode::kEncrypt);
  EXPECT_TRUE(Control(ControlId::kEncryptMode).checked);
  EXPECT_FALSE(Control(ControlId::kDecryptMode).checked);
  EXPECT_TRUE(Control(ControlId::kEncryptPassword).shown);
  EXPECT_FALSE(Control(ControlId::kDecryptPassword).shown);
  EXPECT_TRUE(Control(ControlId::kAutoGenerate).shown);
  EXPECT_TRUE(Control(ControlId::kDeadline).enabled);
  EXPECT_EQ(Control(ControlId::kPasswordCaption).text, Ja(TextId::kEncryptCaption));
  ClickBox(ControlId::kDecryptMode);  // the unchecked box: decryption
  EXPECT_EQ(window.run_mode(), RunMode::kDecrypt);
}

TEST_F(WindowLogicTest, TheDeadlineFollowsThePickerAndAPickerErrorChangesNothing) {
  MainWindowLogic& window = Open();
  host_.deadline = {PickedDeadline::Kind::kDate, LocalDate{2027, 2, 3}};
  window.OnDeadlineChanged();
  EXPECT_EQ(window.deadlineStamp(), "20270203");
  host_.deadline = {PickedDeadline::Kind::kError, {}};
  window.OnDeadlineChanged();
  EXPECT_EQ(window.deadlineStamp(), "20270203");
  host_.deadline = {};
  window.OnDeadlineChanged();
  EXPECT_EQ(window.deadlineStamp(), "99991231");
}

TEST_F(WindowLogicTest, EscNeverClosesAndItsCountedPressRevealsTheKeyButton) {
  masterKey.Set(SecretText("master"));
  MainWindowLogic& window = Open();
  for (int press = 1; press < kEscapeRevealCount; ++press) {
    window.OnCloseCommand(true);
    EXPECT_FALSE(Control(ControlId::kMasterKeyButton).shown);
    EXPECT_TRUE(Control(ControlId::kFileProgress).shown);
  }
  window.OnCloseCommand(true);  // the press numbered kEscapeRevealCount
  EXPECT_TRUE(Control(ControlId::kMasterKeyButton).shown);
  EXPECT_FALSE(Control(ControlId::kFileProgress).shown);
  EXPECT_FALSE(Control(ControlId::kOverallProgress).shown);
  for (int press = 0; press < 3; ++press) window.OnCloseCommand(true);
  EXPECT_TRUE(Control(ControlId::kMasterKeyButton).shown);
  EXPECT_FALSE(host_.ended);
  EXPECT_EQ(window.escapeCount(), kEscapeRevealCount + 4);
  window.OnCommand(ControlId::kOkButton);  // Enter
  EXPECT_FALSE(host_.ended);
  EXPECT_TRUE(host_.messages.empty());
  window.OnCloseCommand(false);  // the close box
  EXPECT_TRUE(host_.ended);
}

TEST_F(WindowLogicTest, TheCloseBoxDoesNothingWhileAScanRuns) {
  WriteFile(temp_ / "tree/a", Bytes{1});
  env_.faults().list_folder_delay_ms = 300;
  MainWindowLogic& window = Open();
  window.OnDropFiles({temp_ / "tree"});
  ASSERT_TRUE(worker_.busy());
  window.OnCloseCommand(false);
  EXPECT_FALSE(host_.ended);
  ASSERT_TRUE(host_.RunTimersUntilIdle(window));
  window.OnCloseCommand(false);
  EXPECT_TRUE(host_.ended);
}

// The run button's checks, in their order: each row is refused with its message and starts
// nothing.
TEST_F(WindowLogicTest, TheRunButtonRefusesInOrder) {
  const std::string file = temp_ / "report.doc";
  WriteFile(file, Bytes{1, 2, 3});
  const std::string empty_folder = temp_ / "empty";
  std::filesystem::create_directory(empty_folder);
  struct Case {
    const char* name;
    std::string path;
    bool decrypt;
    const char* encrypt_password;
    const char* decrypt_password;
    const char* master_key;
    std::optional<LocalDate> deadline;
    std::string message;
  };
  const Case cases[] = {
      {"no path", "", false, "pw", "pw", "", {}, Ja(TextId::kNoPathGiven)},
      {"missing path",
       temp_ / "none",
       false,
       "pw",
       "pw",
       "",
       {},
       Ja(TextId::kPathMissing) + Ja(TextId::kSelectionCleared)},
      {"only blanks",
       "   ",
       false,
       "pw",
       "pw",
       "",
       {},
       Ja(TextId::kPathMissing) + Ja(TextId::kSelectionCleared)},
      {"no encryption password", file, false, "", "pw", "", {}, Ja(TextId::kNoEncryptPassword)},
      {"no decryption password", file, true, "pw", "", "", {}, Ja(TextId::kNoDecryptPassword)},
      {"master key as password",
       file,
       false,
       "master",
       "",
       "master",
       {},
       Ja(TextId::kPasswordIsMasterKey)},
      {"deadline before today", file, false, "pw", "", "", LocalDate{2026, 3, 8},
       Ja(TextId::kDeadlineBeforeToday)},
      {"deadline before today, decrypting", file, true, "", "pw", "", LocalDate{2026, 3, 8},
       Ja(TextId::kDeadlineBeforeToday)},
      {"no targets", empty_folder, true, "", "pw", "", {}, Ja(TextId::kNoFilesToDecrypt)},
  };
  env_.faults().today = LocalDate{2026, 3, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Reset();
    masterKey.Set(SecretText(c.master_key));
    MainWindowLogic& window = Open();
    if (c.deadline) {
      host_.deadline = {PickedDeadline::Kind::kDate, *c.deadline};
      window.OnDeadlineChanged();
    }
    if (c.decrypt) ClickBox(ControlId::kDecryptMode);
    host_.SetControlText(ControlId::kPathEdit, c.path);
    host_.SetControlText(ControlId::kEncryptPassword, c.encrypt_password);
    host_.SetControlText(ControlId::kDecryptPassword, c.decrypt_password);
    window.OnCommand(ControlId::kRunButton);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0], c.message);
    EXPECT_TRUE(host_.notices.empty());
    EXPECT_FALSE(worker_.busy());
    EXPECT_FALSE(host_.TimerRunning(WindowTimer::kBatchWatch));
  }
  // A deadline of today passes.
  host_.Reset();
  masterKey.Set(SecretText("master"));
  MainWindowLogic& window = Open();
  host_.deadline = {PickedDeadline::Kind::kDate, LocalDate{2026, 3, 9}};
  window.OnDeadlineChanged();
  host_.SetControlText(ControlId::kPathEdit, file);
  host_.SetControlText(ControlId::kEncryptPassword, "pw");
  window.OnCommand(ControlId::kRunButton);
  ASSERT_TRUE(host_.RunTimersUntilIdle(window));
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], "ファイルの暗号化が終了しました。\n処理件数[  1]件");
}

// The same checks met one after another on one window, each fixed in turn: what a refusal
// clears or writes back, the characters CP932 cannot hold, the master key that may decrypt,
// and a deadline picked in encrypt mode that is still checked in decrypt mode.
TEST_F(WindowLogicTest, OneWindowMeetsEachRefusalInTurnAsItsCauseIsFixed) {
  env_.faults().today = LocalDate{2026, 12, 16};
  masterKey.Set(SecretText("master"));
  MainWindowLogic& window = Open();
  auto expect_refusal = [&](const std::string& message) {
    host_.messages.clear();
    window.OnCommand(ControlId::kRunButton);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0], message);
    EXPECT_FALSE(worker_.busy());
    EXPECT_FALSE(host_.TimerRunning(WindowTimer::kBatchWatch));
  };
  auto pick_deadline = [&](std::optional<LocalDate> date) {
    host_.deadline = date ? PickedDeadline{PickedDeadline::Kind::kDate, *date} : PickedDeadline{};
    window.OnDeadlineChanged();
  };
  {
    SCOPED_TRACE("no path");
    expect_refusal(Ja(TextId::kNoPathGiven));
  }
  {
    SCOPED_TRACE("only blanks after a drop: the selection is cleared");
    window.OnDropFiles({temp_ / "x.txt"});
    ASSERT_EQ(worker_.target_list().count(), 1);
    host_.SetControlText(ControlId::kPathEdit, "    ");
    expect_refusal(Ja(TextId::kPathMissing) + Ja(TextId::kSelectionCleared));
    EXPECT_EQ(worker_.target_list().count(), 0);
    EXPECT_EQ(Control(ControlId::kFileCount).text, "0");
    EXPECT_EQ(Control(ControlId::kPathEdit).text, "");
  }
  const std::string folder = temp_ / "tree";
  std::filesystem::create_directories(folder + "/empty/deeper");  // a tree without files
  {
    SCOPED_TRACE("no encryption password: the cleaned path is written back");
    host_.SetControlText(ControlId::kPathEdit, "  \"" + folder + PreferredPathSeparator() + "\"  ");
    expect_refusal(Ja(TextId::kNoEncryptPassword));
    EXPECT_EQ(Control(ControlId::kPathEdit).text, folder);
  }
  {
    SCOPED_TRACE("a character CP932 cannot hold");
    host_.SetControlText(ControlId::kEncryptPassword, "鍵😀");
    expect_refusal(Ja(TextId::kEncryptPasswordUnusable));
  }
  {
    SCOPED_TRACE("the master key to encrypt");
    host_.SetControlText(ControlId::kEncryptPassword, "master");
    expect_refusal(Ja(TextId::kPasswordIsMasterKey));
  }
  host_.SetControlText(ControlId::kEncryptPassword, "secret");
  {
    SCOPED_TRACE("a deadline before today");
    pick_deadline(LocalDate{2026, 12, 15});
    expect_refusal(Ja(TextId::kDeadlineBeforeToday));
  }
  {
    SCOPED_TRACE("today passes: nothing to encrypt");
    pick_deadline(LocalDate{2026, 12, 16});
    expect_refusal(Ja(TextId::kNoFilesToEncrypt));
  }
  ClickBox(ControlId::kEncryptMode);  // to decryption
  ASSERT_EQ(window.run_mode(), RunMode::kDecrypt);
  {
    SCOPED_TRACE("no decryption password");
    expect_refusal(Ja(TextId::kNoDecryptPassword));
  }
  host_.SetControlText(ControlId::kDecryptPassword, "master");  // the master key may decrypt
  {
    SCOPED_TRACE("a deadline picked in encrypt mode, checked in decrypt mode");
    ClickBox(ControlId::kDecryptMode);  // back to encryption to pick it
    pick_deadline(LocalDate{2026, 12, 15});
    ClickBox(ControlId::kEncryptMode);
    ASSERT_EQ(window.run_mode(), RunMode::kDecrypt);
    expect_refusal(Ja(TextId::kDeadlineBeforeToday));
  }
  {
    SCOPED_TRACE("no deadline: nothing to decrypt");
    pick_deadline(std::nullopt);
    expect_refusal(Ja(TextId::kNoFilesToDecrypt));
  }
  EXPECT_TRUE(host_.notices.empty());
}

TEST_F(WindowLogicTest, ARunConvertsTheFolderShowsItsProgressAndEndsWithTheSummary) {
  for (const char* name : {"a.txt", "b.txt", "sub/c.txt"})
    WriteFile(temp_ / (std::string("docs/") + name), Bytes(700, 7));
  MainWindowLogic& window = Open();
  host_.SetControlText(ControlId::kPathEdit, "  \"" + (temp_ / "docs") + "\"  ");
  host_.SetControlText(ControlId::kEncryptPassword, "パスワード");
  window.OnTextChanged(ControlId::kEncryptPassword);
  window.OnCommand(ControlId::kRunButton);
  // No master key: the red notice first.
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].first, NoticeSlot::kRun);
  EXPECT_EQ(host_.notices[0].second.text, Ja(TextId::kNoMasterKeyNotice));
  EXPECT_EQ(host_.notices[0].second.display_ms, 2000u);
  EXPECT_EQ(host_.notices[0].second.text_colour, (RgbColour{255, 0, 0}));  // red
  EXPECT_TRUE(host_.TimerRunning(WindowTimer::kBatchWatch));
  ASSERT_TRUE(host_.RunTimersUntilIdle(window));
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], "ファイルの暗号化が終了しました。\n処理件数[  3]件");
  EXPECT_TRUE(std::filesystem::exists(temp_ / "docs/sub/c.txt.psw"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "docs/a.txt"));
  EXPECT_GT(host_.worker_calls, 0);
  EXPECT_GT(host_.highest_position[ControlId::kOverallProgress], 0);
  EXPECT_GT(host_.highest_position[ControlId::kFileProgress], 0);
  EXPECT_EQ(Control(ControlId::kPathEdit).text, "");
  EXPECT_EQ(Control(ControlId::kFileCount).text, "0");
  EXPECT_EQ(host_.focus, ControlId::kPathEdit);
  for (ControlId id : {ControlId::kRunButton, ControlId::kBrowseFiles, ControlId::kEncryptMode,
                       ControlId::kDeadline, ControlId::kMasterKeyButton}) {
    EXPECT_TRUE(Control(id).enabled) << static_cast<int>(id);
  }
}

// A folder the scan does not walk (another mount below the chosen folder, or one it cannot
// read) is a read error in the summary: the window names no folder, so the count must say it.
TEST_F(WindowLogicTest, AFolderTheScanDidNotWalkIsAReadErrorInTheSummary) {
  for (const char* name : {"a.txt", "b.txt", "mounted/c.txt"})
    WriteFile(temp_ / (std::string("docs/") + name), Bytes(700, 7));
  env_.faults().mounted_folder = FaultSwitch::Nth(1);  // docs/mounted
  MainWindowLogic& window = Open({temp_ / "docs", "パスワード"});
  ASSERT_TRUE(host_.RunTimersUntilIdle(window));
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0],
            "ファイルの暗号化が終了しました。\n処理件数[  2]件\n読込異常[  1]件");
  EXPECT_TRUE(std::filesystem::exists(temp_ / "docs/mounted/c.txt"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "docs/mounted/c.txt.psw"));
}

TEST_F(WindowLogicTest, TwoArgumentsTakeThePathInAndRunAtOnceOneArgumentWaits) {
  WriteFile(temp_ / "one/x.txt", Bytes(10, 1));
  MainWindowLogic& window = Open({temp_ / "one", "秘密"});
  EXPECT_EQ(Control(ControlId::kEncryptPassword).text, "秘密");
  EXPECT_EQ(Control(ControlId::kDecryptPassword).text, "秘密");
  EXPECT_TRUE(host_.TimerRunning(WindowTimer::kTakePathAndRun));
  ASSERT_TRUE(host_.RunTimersUntilIdle(window));
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], "ファイルの暗号化が終了しました。\n処理件数[  1]件");
  ASSERT_TRUE(std::filesystem::exists(temp_ / "one/x.txt.psw"));

  host_.Reset();
  MainWindowLogic& waiting = Open({temp_ / "one/x.txt.psw"});
  EXPECT_TRUE(host_.TimerRunning(WindowTimer::kTakePath));
  ASSERT_TRUE(host_.RunTimersUntilIdle(waiting));
  EXPECT_EQ(waiting.run_mode(), RunMode::kDecrypt);
  EXPECT_EQ(host_.focus, ControlId::kDecryptPassword);
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_FALSE(worker_.busy());
}

TEST_F(WindowLogicTest, DropsListFilesInOrderScanAFolderAndRefuseAMix) {
  const std::string a = temp_ / "a.txt";
  const std::string b = temp_ / "b.txt";
  WriteFile(a, Bytes{1});
  WriteFile(b, Bytes{2});
  MainWindowLogic& window = Open();
  ClickBox(ControlId::kDecryptMode);
  window.OnDropFiles({b, a});
  ASSERT_EQ(worker_.target_list().count(), 2);
  EXPECT_EQ(worker_.target_list()[0], b);
  EXPECT_EQ(worker_.target_list()[1], a);
  EXPECT_EQ(Control(ControlId::kPathEdit).text, b);
  EXPECT_EQ(Control(ControlId::kFileCount).text, "2");
  EXPECT_EQ(window.run_mode(), RunMode::kEncrypt);
  EXPECT_EQ(host_.focus, ControlId::kEncryptPassword);

  window.OnDropFiles({a, temp_.path().string()});
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0],  // the text itself, byte for byte
            "\"複数のフォルダ\"または\"フォルダとファイルの組み合わせ\"はドロップできません。"
            "情報はクリアされます。");
  EXPECT_EQ(worker_.target_list().count(), 0);
  EXPECT_EQ(Control(ControlId::kFileCount).text, "0");
  EXPECT_EQ(Control(ControlId::kPathEdit).text, "");

  for (const char* name : {"p/x.psw", "p/y.PSW"}) WriteFile(temp_ / name, Bytes{1});
  window.OnDropFiles({temp_ / "p"});
  EXPECT_EQ(Control(ControlId::kPathEdit).text, temp_ / "p");
  EXPECT_TRUE(host_.TimerRunning(WindowTimer::kScanWatch));
  ASSERT_TRUE(host_.RunTimersUntilIdle(window));
  EXPECT_EQ(Control(ControlId::kFileCount).text, "2");
  EXPECT_EQ(window.run_mode(), RunMode::kDecrypt);
  EXPECT_EQ(host_.focus, ControlId::kDecryptPassword);
}

// A hand-off listener whose messages the test puts in.
class ScriptedHandoff final : public OpenHandoffListener {
 public:
  std::vector<std::vector<std::string>> TakeArrivedPaths() override {
    return std::exchange(arrived, {});
  }
  std::vector<std::vector<std::string>> arrived;
};

// `--open` and second starts' hand-offs: paths arriving with less than the quiet period between
// them (the gathering timer restarted each time, never fired in between) are one drop.
TEST_F(WindowLogicTest, OpenedPathsArrivingCloseTogetherMakeOneSelection) {
  const std::string a = temp_ / "a.txt", b = temp_ / "b.psw", c = temp_ / "c.txt";
  for (const std::string& path : {a, b, c}) WriteFile(path, Bytes{1});
  ScriptedHandoff handoff;
  MainWindowLogic& window = Open({"--open", a}, &handoff);
  EXPECT_EQ(host_.timers[WindowTimer::kOpenHandoffPoll], kOpenHandoffPollMs);
  EXPECT_EQ(host_.timers[WindowTimer::kOpenGathering], kOpenGatheringQuietMs);
  EXPECT_FALSE(host_.TimerRunning(WindowTimer::kTakePath));
  EXPECT_EQ(Control(ControlId::kFileCount).text, "0");  // nothing taken before the quiet

  handoff.arrived = {{b}, {c}};                   // two second starts
  host_.timers[WindowTimer::kOpenGathering] = 1;  // to see the restart
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenHandoffPoll));
  EXPECT_EQ(host_.timers[WindowTimer::kOpenGathering], kOpenGatheringQuietMs);
  EXPECT_EQ(Control(ControlId::kFileCount).text, "0");
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenHandoffPoll));  // nothing new: no change

  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenGathering));
  EXPECT_FALSE(host_.TimerRunning(WindowTimer::kOpenGathering));
  EXPECT_TRUE(host_.TimerRunning(WindowTimer::kOpenHandoffPoll));  // it keeps listening
  ASSERT_EQ(worker_.target_list().count(), 3);
  EXPECT_EQ(worker_.target_list()[0], a);
  EXPECT_EQ(worker_.target_list()[1], b);
  EXPECT_EQ(worker_.target_list()[2], c);
  EXPECT_EQ(Control(ControlId::kPathEdit).text, a);
  EXPECT_EQ(Control(ControlId::kFileCount).text, "3");
  EXPECT_EQ(window.run_mode(), RunMode::kEncrypt);  // a mix: the mode stays

  // A later hand-off, after the quiet, is a selection of its own; an empty one is nothing.
  handoff.arrived = {{}, {b}};
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenHandoffPoll));
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenGathering));
  EXPECT_EQ(worker_.target_list().count(), 1);
  EXPECT_EQ(Control(ControlId::kPathEdit).text, b);
  EXPECT_EQ(window.run_mode(), RunMode::kDecrypt);
  EXPECT_TRUE(host_.messages.empty());
}

// A handed-over path that is not absolute (from a sender that did not make it so) would be read
// against this window's working folder, not the one it was typed in: it is dropped, one line on
// standard error each, and the message's absolute paths still make the selection. One in a
// system folder raises the system-file notice, as a drop of it does.
TEST_F(WindowLogicTest, AHandedOverPathThatIsNotAbsoluteIsDroppedWithALine) {
  const std::string a = temp_ / "a.txt";
  WriteFile(a, Bytes{1});
  ScriptedHandoff handoff;
  MainWindowLogic& window = Open({}, &handoff);
  handoff.arrived = {{"notes.txt", a, "C:notes.txt"}};
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenHandoffPoll));
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenGathering));
  ASSERT_EQ(worker_.target_list().count(), 1);
  EXPECT_EQ(worker_.target_list()[0], a);
  EXPECT_EQ(Control(ControlId::kPathEdit).text, a);
  EXPECT_EQ(Control(ControlId::kFileCount).text, "1");
  EXPECT_EQ(diagnostics_.str(),
            "kestrune: a handed-over path that is not absolute was dropped: \"notes.txt\"\n"
            "kestrune: a handed-over path that is not absolute was dropped: \"C:notes.txt\"\n");

  // Nothing absolute left: no selection at all, and the line stays one line.
  diagnostics_.str("");
  handoff.arrived = {{"x\ny"}};
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenHandoffPoll));
  EXPECT_FALSE(host_.TimerRunning(WindowTimer::kOpenGathering));
  EXPECT_EQ(worker_.target_list()[0], a);
  EXPECT_EQ(diagnostics_.str(),
            "kestrune: a handed-over path that is not absolute was dropped: \"x?y\"\n");

  const std::string root = PreferredPathSeparator() == '/' ? "/" : "C:\\";
  const std::string system_file =
      root + std::string(SystemTopLevelNames()[0]) + PreferredPathSeparator() + "x";
  handoff.arrived = {{system_file}};
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenHandoffPoll));
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenGathering));
  EXPECT_EQ(Control(ControlId::kPathEdit).text, system_file);
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].second.text, Ja(TextId::kSystemFileNotice));
  EXPECT_TRUE(host_.messages.empty());
}

// `--open` follows the drop rules: a folder alone is scanned, a folder among others refuses
// the mix; with no path it is the plain form without one, and its second argument is never
// taken for a password.
TEST_F(WindowLogicTest, OpenFollowsTheDropRules) {
  const std::string a = temp_ / "a.txt";
  WriteFile(a, Bytes{1});
  for (const char* name : {"f/x.psw", "f/y.psw"}) WriteFile(temp_ / name, Bytes{1});
  const std::string folder = temp_ / "f";

  MainWindowLogic& mixed = Open({"--open", a, folder});
  EXPECT_FALSE(host_.TimerRunning(WindowTimer::kTakePathAndRun));
  EXPECT_FALSE(host_.TimerRunning(WindowTimer::kOpenHandoffPoll));  // no listener: no polling
  EXPECT_EQ(Control(ControlId::kEncryptPassword).text, "");
  ASSERT_TRUE(host_.Fire(mixed, WindowTimer::kOpenGathering));
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], Ja(TextId::kMixedDropMessage));
  EXPECT_EQ(worker_.target_list().count(), 0);
  EXPECT_EQ(Control(ControlId::kFileCount).text, "0");

  host_.Reset();
  MainWindowLogic& scanned = Open({"--open", folder});
  ASSERT_TRUE(host_.Fire(scanned, WindowTimer::kOpenGathering));
  EXPECT_EQ(Control(ControlId::kPathEdit).text, folder);
  EXPECT_TRUE(host_.TimerRunning(WindowTimer::kScanWatch));
  ASSERT_TRUE(host_.RunTimersUntilIdle(scanned));
  EXPECT_EQ(Control(ControlId::kFileCount).text, "2");
  EXPECT_EQ(scanned.run_mode(), RunMode::kDecrypt);

  host_.Reset();
  Open({"--open"});
  EXPECT_TRUE(host_.timers.empty());
  EXPECT_EQ(Control(ControlId::kPathEdit).text, "");
  EXPECT_EQ(Control(ControlId::kFileCount).text, "0");
}

// While a worker runs, a hand-off is let go as a drop then is, and so is a gathering whose
// quiet ends during the run; the worker's list is never touched.
TEST_F(WindowLogicTest, AHandoffDuringARunIsDropped) {
  const std::string a = temp_ / "a.txt";
  WriteFile(a, Bytes{1});
  for (const char* name : {"s/a.psw", "s/b.psw"}) WriteFile(temp_ / name, Bytes{1});
  env_.faults().list_folder_delay_ms = 300;
  ScriptedHandoff handoff;
  MainWindowLogic& window = Open({"--open", a}, &handoff);
  window.OnDropFiles({temp_ / "s"});  // a scan: the worker runs
  ASSERT_TRUE(worker_.busy());

  handoff.arrived = {{a}};
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenHandoffPoll));
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenGathering));  // the --open path's quiet
  EXPECT_FALSE(host_.TimerRunning(WindowTimer::kOpenGathering));
  ASSERT_TRUE(host_.RunTimersUntilIdle(window));
  EXPECT_EQ(Control(ControlId::kPathEdit).text, temp_ / "s");
  EXPECT_EQ(Control(ControlId::kFileCount).text, "2");
  EXPECT_TRUE(host_.messages.empty());
}

// A gathering whose quiet ends inside a modal window (here the run button's refusal) waits for
// it to close: the selection the run looked at stays while the box is up.
TEST_F(WindowLogicTest, AGatheringWaitsWhileAModalWindowIsUp) {
  const std::string a = temp_ / "a.txt", b = temp_ / "b.txt";
  for (const std::string& path : {a, b}) WriteFile(path, Bytes{1});
  ScriptedHandoff handoff;
  MainWindowLogic& window = Open({}, &handoff);
  window.OnDropFiles({a});
  handoff.arrived = {{b}};
  host_.inside_next_message_box = [&] {
    ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenHandoffPoll));
    ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenGathering));
    EXPECT_TRUE(host_.TimerRunning(WindowTimer::kOpenGathering));  // tried again later
    EXPECT_EQ(worker_.target_list()[0], a);
    EXPECT_EQ(Control(ControlId::kPathEdit).text, a);
  };
  window.OnCommand(ControlId::kRunButton);  // no password: a refusal
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_FALSE(host_.inside_next_message_box);
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kOpenGathering));
  EXPECT_EQ(Control(ControlId::kPathEdit).text, b);
  EXPECT_EQ(Control(ControlId::kFileCount).text, "1");
  EXPECT_FALSE(host_.TimerRunning(WindowTimer::kOpenGathering));
}

// While a dropped folder is scanned, the watch's first tick disables the inputs that would
// change the list; the mode waits for the scan's end, when they come back.
TEST_F(WindowLogicTest, AScanDisablesTheListsInputsUntilItEnds) {
  for (const char* name : {"s/a.psw", "s/b.psw", "s/c.PSW"}) WriteFile(temp_ / name, Bytes{1});
  env_.faults().list_folder_delay_ms = 300;
  MainWindowLogic& window = Open();
  window.OnDropFiles({temp_ / "s"});
  ASSERT_TRUE(worker_.busy());
  ASSERT_TRUE(host_.Fire(window, WindowTimer::kScanWatch));
  ASSERT_TRUE(worker_.busy());  // the first tick came while the folder was still listed
  for (ControlId id : {ControlId::kRunButton, ControlId::kBrowseFiles, ControlId::kBrowseFolder,
                       ControlId::kPathEdit}) {
    EXPECT_FALSE(Control(id).enabled) << static_cast<int>(id);
  }
  EXPECT_TRUE(Control(ControlId::kEncryptMode).enabled);
  EXPECT_EQ(window.run_mode(), RunMode::kEncrypt);  // not before the scan has ended
  ASSERT_TRUE(host_.RunTimersUntilIdle(window));
  for (ControlId id : {ControlId::kRunButton, ControlId::kBrowseFiles, ControlId::kBrowseFolder,
                       ControlId::kPathEdit}) {
    EXPECT_TRUE(Control(id).enabled) << static_cast<int>(id);
  }
  EXPECT_EQ(Control(ControlId::kFileCount).text, "3");
  EXPECT_EQ(window.run_mode(), RunMode::kDecrypt);
  EXPECT_EQ(host_.focus, ControlId::kDecryptPassword);
}

// Protected and plain files dropped together pick no mode: the mode and the focus stay.
TEST_F(WindowLogicTest, AMixOfKindsLeavesModeAndFocusAlone) {
  MainWindowLogic& window = Open();
  ClickBox(ControlId::kDecryptMode);
  host_.focus = ControlId::kPathEdit;
  window.OnDropFiles({temp_ / "x.psw", temp_ / "y.doc"});
  EXPECT_EQ(window.run_mode(), RunMode::kDecrypt);
  EXPECT_EQ(host_.focus, ControlId::kPathEdit);
  EXPECT_EQ(worker_.target_list().count(), 2);
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(WindowLogicTest, TheFileDialogCountsEveryNameAndTheFolderBrowserScans) {
  MainWindowLogic& window = Open();
  const std::string a = temp_ / "a.txt";
  const std::string b = temp_ / "b.txt";
  host_.next_files.push_back(std::vector<std::string>{a, b, a});
  window.OnCommand(ControlId::kBrowseFiles);
  EXPECT_EQ(Control(ControlId::kFileCount).text, "3");
  ASSERT_EQ(worker_.target_list().count(), 2);
  EXPECT_EQ(Control(ControlId::kPathEdit).text, worker_.target_list()[0]);
  window.OnCommand(ControlId::kBrowseFiles);  // cancelled: the selection stays
  EXPECT_EQ(worker_.target_list().count(), 2);

  window.OnCommand(ControlId::kBrowseFolder);  // cancelled
  EXPECT_EQ(host_.last_folder_title, Ja(TextId::kFolderBrowserTitle));
  EXPECT_FALSE(host_.window_enabled_while_picking);
  EXPECT_TRUE(host_.window_enabled);
  EXPECT_EQ(worker_.target_list().count(), 2);
  WriteFile(temp_ / "tree/one", Bytes{1});
  WriteFile(temp_ / "tree/sub/two", Bytes{2});
  host_.next_folders.push_back(temp_ / "tree");
  window.OnCommand(ControlId::kBrowseFolder);
  ASSERT_TRUE(host_.RunTimersUntilIdle(window));
  EXPECT_EQ(Control(ControlId::kFileCount).text, "2");
  EXPECT_EQ(Control(ControlId::kPathEdit).text, temp_ / "tree");
}

// A drive or file system's root, dropped or browsed, is one entry and never scanned.
TEST_F(WindowLogicTest, AFileSystemRootIsASingleEntryNeverAScan) {
  const std::string root = PreferredPathSeparator() == '/' ? "/" : "C:\\";
  MainWindowLogic& window = Open();
  for (int pick = 0; pick < 2; ++pick) {
    if (pick == 0) {
      window.OnDropFiles({root});
    } else {
      host_.next_folders.push_back(root);
      window.OnCommand(ControlId::kBrowseFolder);
    }
    EXPECT_FALSE(worker_.busy());
    EXPECT_FALSE(host_.TimerRunning(WindowTimer::kScanWatch));
    ASSERT_EQ(worker_.target_list().count(), 1);
    EXPECT_EQ(worker_.target_list()[0], root);
    EXPECT_EQ(worker_.scanRoot(), "");
    EXPECT_EQ(Control(ControlId::kPathEdit).text, root);
    EXPECT_EQ(Control(ControlId::kFileCount).text, "1");
  }
}

TEST_F(WindowLogicTest, ASystemPathRaisesTheSelectionNoticeOnce) {
  const std::string root = PreferredPathSeparator() == '/' ? "/" : "C:\\";
  const std::string system_file =
      root + std::string(SystemTopLevelNames()[0]) + PreferredPathSeparator() + "x";
  MainWindowLogic& window = Open();
  window.OnDropFiles({system_file, system_file + "2", root + "home.psw"});
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_EQ(host_.notices[0].first, NoticeSlot::kSelection);
  EXPECT_EQ(host_.notices[0].second.text, Ja(TextId::kSystemFileNotice));
  EXPECT_EQ(host_.notices[0].second.text_colour, (RgbColour{255, 0, 0}));  // red
}

TEST_F(WindowLogicTest, AutoGenerateFillsTheBoxAndTheClipboardAndFocusLossCopies) {
  MainWindowLogic& window = Open();
  ClickBox(ControlId::kAutoGenerate);
  const std::string first = Control(ControlId::kEncryptPassword).text;
  ASSERT_EQ(first.size(), 30u);
  EXPECT_EQ(first.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);
  EXPECT_EQ(host_.clipboard, first);
  EXPECT_EQ(window.passwords().EncryptPassword().view(), first);
  EXPECT_FALSE(Control(ControlId::kAutoGenerate).checked);
  EXPECT_EQ(host_.focus, ControlId::kEncryptPassword);
  ClickBox(ControlId::kAutoGenerate);
  EXPECT_NE(Control(ControlId::kEncryptPassword).text, first);
  EXPECT_EQ(host_.clipboard, Control(ControlId::kEncryptPassword).text);

  host_.clipboard.reset();
  host_.SetControlText(ControlId::kEncryptPassword, "");
  window.OnFocusLost(ControlId::kEncryptPassword);  // an empty box copies nothing
  EXPECT_FALSE(host_.clipboard);
  host_.SetControlText(ControlId::kEncryptPassword, "秘密1");
  window.OnTextChanged(ControlId::kEncryptPassword);
  window.OnFocusLost(ControlId::kEncryptPassword);
  EXPECT_EQ(host_.clipboard, "秘密1");
  EXPECT_EQ(window.passwords().EncryptPassword().view(),
            "\x94\xe9\x96\xa7"
            "1");  // CP932
  // A character CP932 cannot hold leaves the buffer as it was.
  host_.SetControlText(ControlId::kEncryptPassword, "😀");
  window.OnTextChanged(ControlId::kEncryptPassword);
  EXPECT_EQ(window.passwords().EncryptPassword().view(),
            "\x94\xe9\x96\xa7"
            "1");
}

TEST_F(WindowLogicTest, AutoGenerateWithoutARandomSourceSaysSoAndKeepsTheBox) {
  MainWindowLogic& window = Open();
  host_.SetControlText(ControlId::kEncryptPassword, "typed");
  window.OnTextChanged(ControlId::kEncryptPassword);
  env_.faults().random_bytes = FaultSwitch::FromNth(1);
  ClickBox(ControlId::kAutoGenerate);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0],
            "パスワードを自動生成できませんでした。\ninjected fault: no random source");
  EXPECT_EQ(Control(ControlId::kEncryptPassword).text, "typed");
  EXPECT_EQ(window.passwords().EncryptPassword().view(), "typed");
  EXPECT_FALSE(host_.clipboard);
  EXPECT_FALSE(Control(ControlId::kAutoGenerate).checked);
}

TEST_F(WindowLogicTest, TheMasterKeyButtonAndTheAboutItemOpenTheirDialogs) {
  MainWindowLogic& window = Open();
  window.OnCommand(ControlId::kMasterKeyButton);
  window.OnAboutCommand();
  EXPECT_EQ(host_.master_key_dialogs, 1);
  EXPECT_EQ(host_.about_boxes, 1);
}

class MasterKeyDialogLogicTest : public WindowLogicTest {
 protected:
  MasterKeyDialogLogic& OpenDialog() {
    dialog_ = std::make_unique<MasterKeyDialogLogic>(
        dialog_host_, MasterKeyDialogSettings{env_, masterKey, kTestHeaderKey,
                                              [this] { ++registrations_; }, &diagnostics_});
    dialog_->OnInitDialog();
    return *dialog_;
  }
  void Type(const char* key, const char* repeated) {
    dialog_host_.texts[MasterKeyDialogId::kKeyEdit] = key;
    dialog_host_.texts[MasterKeyDialogId::kKeyRepeatEdit] = repeated;
  }
  std::string StoredKey() { return std::string(LoadMasterKey(env_, kTestHeaderKey).view()); }

  FakeMasterKeyDialogHost dialog_host_;
  std::unique_ptr<MasterKeyDialogLogic> dialog_;
  int registrations_ = 0;
};

TEST_F(MasterKeyDialogLogicTest, EmptyAndMismatchedEntriesAreRefusedAndChangeNothing) {
  MasterKeyDialogLogic& logic = OpenDialog();
  EXPECT_EQ(dialog_host_.focus, MasterKeyDialogId::kKeyEdit);
  struct Case {
    const char* key;
    const char* repeated;
    const char* message;
    MasterKeyDialogId focus;
  };
  // The texts themselves, byte for byte.
  for (const Case& c :
       {Case{"", "", "マスターキーを入力してください", MasterKeyDialogId::kKeyEdit},
        Case{"abc", "", "マスターキーを再入力してください", MasterKeyDialogId::kKeyRepeatEdit},
        Case{"abc", "abd", "再入力したキーが一致しません", MasterKeyDialogId::kKeyEdit}}) {
    Type(c.key, c.repeated);
    logic.OnOk();
    EXPECT_EQ(dialog_host_.messages.back(), c.message);
    EXPECT_EQ(dialog_host_.focus, c.focus);
  }
  EXPECT_EQ(dialog_host_.texts[MasterKeyDialogId::kKeyEdit], "");  // a mismatch empties both
  EXPECT_EQ(dialog_host_.texts[MasterKeyDialogId::kKeyRepeatEdit], "");
  EXPECT_EQ(dialog_host_.messages.size(), 3u);
  EXPECT_FALSE(dialog_host_.result);
  EXPECT_EQ(registrations_, 0);
  EXPECT_FALSE(masterKey.set());
  EXPECT_FALSE(std::filesystem::exists(temp_ / "data"));  // nothing stored
  EXPECT_FALSE(std::filesystem::exists(temp_ / "programdata"));
  Type("new", "new");
  logic.OnCancel();
  EXPECT_EQ(dialog_host_.result, false);
  EXPECT_FALSE(masterKey.set());
  EXPECT_EQ(registrations_, 0);
}

TEST_F(MasterKeyDialogLogicTest, CancelKeepsTheKeyInForceAndStoresNothing) {
  masterKey.Set(SecretText("old"));
  MasterKeyDialogLogic& logic = OpenDialog();
  Type("new", "new");
  logic.OnCancel();
  EXPECT_EQ(dialog_host_.result, false);
  EXPECT_EQ(std::string(masterKey.Get().view()), "old");
  EXPECT_FALSE(std::filesystem::exists(temp_ / "data"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "programdata"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "config"));
  EXPECT_EQ(registrations_, 0);
}

TEST_F(MasterKeyDialogLogicTest, AKeyIsCreatedThenKeptThenUpdatedAndEachConfirmationRegisters) {
  OpenDialog();
  Type("鍵key", "鍵key");
  dialog_->OnOk();
  ASSERT_EQ(dialog_host_.notices.size(), 1u);
  EXPECT_EQ(dialog_host_.notices[0].text, "★マスターキーは作成されました★");
  EXPECT_EQ(dialog_host_.notices[0].display_ms, 1500u);
  EXPECT_EQ(dialog_host_.notices[0].text_colour, (RgbColour{0, 0, 255}));  // blue
  EXPECT_EQ(dialog_host_.result, true);
  EXPECT_EQ(StoredKey(),
            "\x8c\xae"
            "key");  // CP932
  EXPECT_EQ(std::string(masterKey.Get().view()),
            "\x8c\xae"
            "key");
  EXPECT_EQ(registrations_, 1);
  const std::optional<DataFolder> folder = LocateDataFolder(env_);
  ASSERT_TRUE(folder);
  const std::string key_file = MasterKeyPath(*folder);
  EXPECT_EQ(kestrune::testing::ReadFile(key_file).size(), 32u);
  const auto written = std::filesystem::last_write_time(key_file);

  dialog_host_ = FakeMasterKeyDialogHost();
  OpenDialog();  // the key in force shows in both boxes
  EXPECT_EQ(dialog_host_.texts[MasterKeyDialogId::kKeyEdit], "鍵key");
  EXPECT_EQ(dialog_host_.texts[MasterKeyDialogId::kKeyRepeatEdit], "鍵key");
  dialog_->OnOk();  // unchanged: no notice, no new file, but registered again
  EXPECT_TRUE(dialog_host_.notices.empty());
  EXPECT_EQ(std::filesystem::last_write_time(key_file), written);
  EXPECT_EQ(registrations_, 2);

  Type("k2", "k2");
  dialog_->OnOk();
  ASSERT_EQ(dialog_host_.notices.size(), 1u);
  EXPECT_EQ(dialog_host_.notices[0].text, "★マスターキーは更新されました★");
  EXPECT_EQ(StoredKey(), "k2");  // shorter: nothing of the old key is left
  EXPECT_EQ(std::string(masterKey.Get().view()), "k2");
  EXPECT_EQ(registrations_, 3);
}

// A key that cannot be written is said, and stays in force for this run.
TEST_F(MasterKeyDialogLogicTest, AKeyThatCannotBeStoredIsSaidAndKeptForThisRun) {
  env_.faults().create_output = FaultSwitch::FromNth(1);
  OpenDialog();
  Type("key", "key");
  dialog_->OnOk();
  ASSERT_EQ(dialog_host_.messages.size(), 1u);
  EXPECT_TRUE(dialog_host_.messages[0].starts_with("マスターキーを保存できませんでした。\n"));
  EXPECT_NE(dialog_host_.messages[0].find("Master.Key"), std::string::npos);
  // The output writer's line, on standard error as it has always been.
  EXPECT_EQ(diagnostics_.str(),
            "(" + MasterKeyPath(*GetDataFolder(env_)) + ")が書き込み用にオープンできません\n");
  EXPECT_EQ(std::string(masterKey.Get().view()), "key");
  EXPECT_EQ(dialog_host_.result, true);
}

class NoticeLogicTest : public ::testing::Test {
 protected:
  FakeNoticeHost host_;
  NoticeLogic notice_{host_};
};

TEST_F(NoticeLogicTest, NothingClosesItBeforeItsTextIsPaintedThenTheFirstEventDoes) {
  notice_.SetMessage({"★マスターキーは作成されました★", 1500, kNoticeBlue});
  notice_.OnInitDialog();
  EXPECT_EQ(host_.shown_text, "★マスターキーは作成されました★");
  EXPECT_EQ(host_.colour, (RgbColour{0, 0, 255}));
  EXPECT_EQ(host_.timers[WindowTimer::kNotice], 1500);
  EXPECT_TRUE(host_.button_focused);
  notice_.OnCloseEvent();
  notice_.OnTimer(WindowTimer::kNotice);
  EXPECT_EQ(host_.closed, 0);
  EXPECT_EQ(host_.timers[WindowTimer::kNotice], 10);  // looked at again soon
  notice_.OnTimer(static_cast<WindowTimer>(123));     // not its timer
  EXPECT_EQ(notice_.textPainted(), 0);
  notice_.OnTextPainted();
  EXPECT_EQ(notice_.textPainted(), 1);
  notice_.OnCloseEvent();
  EXPECT_EQ(host_.closed, 1);
  EXPECT_EQ(notice_.textPainted(), 0);
  EXPECT_FALSE(host_.timers.contains(WindowTimer::kNotice));
}

TEST_F(NoticeLogicTest, ALongMessageIsCutAtACharacterWithin255Bytes) {
  std::string hiragana;
  for (int i = 0; i < 100; ++i) hiragana += "あ";  // 300 bytes
  notice_.SetMessage({hiragana, 0, kNoticeRed});
  EXPECT_EQ(notice_.messageText(), hiragana.substr(0, 255));  // 85 characters
  notice_.OnInitDialog();
  EXPECT_EQ(host_.shown_text, hiragana.substr(0, 255));
  notice_.SetMessage({"short", 0, kNoticeRed});
  EXPECT_EQ(notice_.messageText(), "short");
}

TEST_F(NoticeLogicTest, TheTimerClosesAPaintedNoticeAndCancelClosesAtOnce) {
  notice_.SetMessage({"a", 0, kNoticeRed});
  notice_.OnInitDialog();
  EXPECT_TRUE(host_.timers.empty());  // no time: only an event closes it
  notice_.OnCancel();
  EXPECT_EQ(host_.closed, 1);
  notice_.SetMessage({"b", 2000, kNoticeRed});
  notice_.OnInitDialog();
  notice_.OnTextPainted();
  notice_.OnTimer(WindowTimer::kNotice);
  EXPECT_EQ(host_.closed, 2);
}

TEST(NoticeTextTest, IsCutWithin255BytesAtACharacter) {
  std::string hiragana;
  for (int i = 0; i < 100; ++i) hiragana += "あ";  // 300 bytes
  EXPECT_EQ(CutToBytes(hiragana, kMaxNoticeBytes).size(), 255u);
  EXPECT_EQ(CutToBytes("ab" + hiragana, 4), "ab");
  EXPECT_EQ(CutToBytes("short", kMaxNoticeBytes), "short");
  EXPECT_EQ(CutToBytes("😀x", 4), "😀");
}

// What a selection holds, counted as EvaluateSelection counts it (POSIX paths: the system's
// top-level folders are the POSIX ones).
TEST(CountSelectionTest, CountsProtectedAndPlainEntriesAndSpotsSystemFiles) {
  if (PreferredPathSeparator() != '/') GTEST_SKIP() << "POSIX paths";
  struct Case {
    const char* label;
    std::vector<std::string> entries;
    int protected_count;
    int plain_count;
    bool system_file;
  };
  const Case cases[] = {
      {"psw only", {"/d/a.psw", "/d/b.PsW"}, 2, 0, false},
      {"short name", {".psw"}, 0, 1, false},
      {"system prefix", {"/Usr/x"}, 0, 1, true},
      {"prefix of a longer name", {"/library/x"}, 0, 1, true},
      {"psw never system", {"/etc/a.psw"}, 1, 0, false},
      {"home", {"/home/u/etc"}, 0, 1, false},
      {"relative", {"etc/passwd"}, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TargetList targets;
    for (const std::string& entry : c.entries) targets.AppendTarget(entry);
    const SelectionCounts counts = CountSelection(targets);
    EXPECT_EQ(counts.protected_count, c.protected_count);
    EXPECT_EQ(counts.plain_count, c.plain_count);
    EXPECT_EQ(counts.system_file, c.system_file);
  }
}

// The run button's path cleaning, on this system's paths.
TEST(CleanTypedPathTest, DropsBlanksQuotesAndOneSeparatorButNeverARoot) {
  const bool windows = PreferredPathSeparator() == '\\';
  struct Case {
    std::string typed;
    std::string cleaned;
  };
  std::vector<Case> cases = {
      {"  /data/  ", "/data"},
      {"/data\r\n", "/data"},
      {"/data\t", "/data\t"},
      {"\"/my data/\"", "/my data"},
      {"\" /a \"", " /a "},
      {"\"", ""},
      {"   ", ""},
      {"/data//", "/data/"},
      {"/データ表/", "/データ表"},
  };
  if (windows) {
    cases.insert(cases.end(), {{"  C:\\data\\  ", "C:\\data"},
                               {"\"C:\\my data\\\"", "C:\\my data"},
                               {"C:\\", "C:\\"},
                               {"\\\\server\\share\\", "\\\\server\\share\\"},
                               {"C:\\表\\", "C:\\表"}});
  } else {
    cases.push_back({"/", "/"});
  }
  for (const Case& c : cases) EXPECT_EQ(CleanTypedPath(c.typed), c.cleaned) << c.typed;
}

// The path box's widths, and beside them the password boxes' CP932 bytes from the system's
// converter: wherever a character has a CP932 form, its width is its byte count there.
TEST(TypedTextTest, WidthCountsADoubleByteCharacterAsTwoAndRefusesNone) {
  struct Case {
    std::string text;
    std::size_t width;
    bool in_cp932;
  };
  const std::vector<Case> cases = {
      {"", 0, true},
      {"C:\\data/a b~", 12, true},
      {"\x01\x7F", 2, true},            // the ends of ASCII
      {"\uFF61\uFF71\uFF9F", 3, true},  // half-width katakana, first to last
      {"\uFF21\uFF60", 4, false},       // full-width Latin and a bracket beside them
      {"日本語のパス", 12, true},
      {"C:\\データ\\表.txt", 16, true},
      {"\u00E4\u00E9", 4, false},          // Latin letters with no CP932 form
      {"e\u0301", 3, false},               // a combining mark is a character of its own
      {"\U0001F600\U00020B9F", 4, false},  // beyond U+FFFF: two UTF-16 units each
      {"\xFF\xE3\x81", 6, false},          // no well-formed sequence: each byte is two
  };
  Env& env = *DefaultEnv();
  for (const Case& c : cases) {
    EXPECT_EQ(TypedWidth(c.text), c.width) << c.text;
    EXPECT_EQ(MeasureTypedText(env, c.text, TypedMeasure::kWidth), c.width) << c.text;
    if (c.in_cp932) {
      std::string cp932;
      ASSERT_TRUE(env.ConvertText("UTF-8", "CP932", c.text, &cp932).ok()) << c.text;
      EXPECT_EQ(cp932.size(), c.width) << c.text;
      EXPECT_EQ(MeasureTypedText(env, c.text, TypedMeasure::kCp932Bytes), c.width) << c.text;
    }
  }
  EXPECT_FALSE(MeasureTypedText(env, "a\u00E4", TypedMeasure::kCp932Bytes).has_value());
  EXPECT_FALSE(MeasureTypedText(env, "a\U0001F600", TypedMeasure::kCp932Bytes).has_value());
}

TEST(TypedTextTest, ThePathBoxHoldsOneHundredTwentyEightJapaneseCharacters) {
  Env& env = *DefaultEnv();
  const TypedLimit path_box{TypedMeasure::kWidth, kMaxTypedPathWidth};
  std::string japanese;
  for (int i = 0; i < 128; ++i) japanese += "表";
  EXPECT_TRUE(FitsTypedLimit(env, japanese, path_box));
  EXPECT_FALSE(FitsTypedLimit(env, japanese + "a", path_box));
  EXPECT_TRUE(FitsTypedLimit(env, std::string(256, 'a'), path_box));
  EXPECT_FALSE(FitsTypedLimit(env, std::string(257, 'a'), path_box));
  // 125 Japanese characters, an emoji with no CP932 form, half-width katakana and ASCII: 256.
  std::string mixed;
  for (int i = 0; i < 125; ++i) mixed += "あ";
  mixed += "\U0001F600\uFF71\uFF72a\\";
  EXPECT_TRUE(FitsTypedLimit(env, mixed, path_box));
  EXPECT_FALSE(FitsTypedLimit(env, mixed + "\uFF73", path_box));
  // The password boxes keep counting CP932 bytes and refusing what CP932 lacks.
  const TypedLimit password_box{TypedMeasure::kCp932Bytes, kMaxTypedPasswordBytes};
  EXPECT_TRUE(FitsTypedLimit(env, "あいうえおかきくけこさしすせそ", password_box));
  EXPECT_FALSE(FitsTypedLimit(env, "あいうえおかきくけこさしすせそa", password_box));
  EXPECT_FALSE(FitsTypedLimit(env, "\u00E4", password_box));
}

}  // namespace
}  // namespace kestrune::ui::testing
