// The run's checks as every front end makes them: each check on its own, and every pair of
// failing inputs refused by the one that comes first, on real paths.
#include "batch/run_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "texts/run_wording.h"
#include "texts/text_catalogue.h"

namespace kestrune {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// One run's inputs, each of which can be made to fail its check.
struct Inputs {
  RunMode mode = RunMode::kEncrypt;
  // The two lists run in parallel: FirstRefusal pairs given[i] with names[i], so names needs at
  // least as many entries as given. A case that adds a path must add to both.
  std::vector<std::string> given;  // as typed
  std::vector<std::string> names;  // as looked up
  // No value here stands for a password with no CP932 form, which the cases expect to be refused
  // as kUnusableCharacters rather than as kNoPassword.
  std::optional<std::string> password = "secret";
  std::string master_key = "master";
  // The deadline equals today, so the passing inputs sit on the limit itself: 20261216 against
  // 20261216 is accepted, while 20261215 is refused.
  std::string deadline = "20261216";
  std::string today = "20261216";
  bool targets = true;
};

// The first refusal of the three stages, called in order as a front end does.
std::optional<RunRefusal> FirstRefusal(const Inputs& inputs) {
  std::vector<GivenPath> paths;
  for (std::size_t i = 0; i < inputs.given.size(); ++i) {
    paths.push_back({inputs.given[i], inputs.names[i]});
  }
  // A refusal returns at once, so a bad path is reported before the password or the targets are
  // looked at.
  if (auto refusal = CheckRunPaths(*DefaultEnv(), paths)) return refusal;
  std::optional<std::string_view> password;
  // The view borrows the text held in inputs, which outlives the call below. With no password in
  // inputs the optional stays unset, and the check sees that as a state of its own.
  if (inputs.password) password = *inputs.password;
  if (auto refusal = CheckRunPassword({.mode = inputs.mode,
                                       .password = password,
                                       .master_key = inputs.master_key,
                                       .deadline = inputs.deadline,
                                       .today = inputs.today})) {
    return refusal;
  }
  TargetList targets;
  targets.ResetTargetList();
  // No such file is made; the entry is there only so that the list is not empty. Without it
  // CheckRunTargets is expected to answer kNoFiles.
  if (inputs.targets) (void)targets.AppendTarget("a file");
  return CheckRunTargets(targets);
}

class RunChecksTest : public ::testing::Test {
 protected:
  // The path check looks at the real file system through DefaultEnv, so without this file even the
  // passing inputs would be refused as kPathMissing.
  RunChecksTest() { WriteFile(folder_ / "a.txt", {1}); }

  // Inputs that pass every check.
  Inputs Passing() const {
    Inputs inputs;
    inputs.given = {folder_ / "a.txt"};
    inputs.names = inputs.given;
    return inputs;
  }

  TempFolder folder_;
};

TEST_F(RunChecksTest, EachCheckRefusesItsCase) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain pointer. Each changes a passing
    // set of inputs in place, and whatever it leaves alone still passes.
    void (*spoil)(Inputs&);
    std::optional<RunCheck> expected;
  };
  const Case cases[] = {
      {"all good", [](Inputs&) {}, std::nullopt},
      {"empty path",
       [](Inputs& in) {
         in.given = {""};
         in.names = {""};
       },
       RunCheck::kNoPath},
      {"one of two paths empty",
       [](Inputs& in) {
         in.given.push_back("");
         in.names.push_back("");
       },
       RunCheck::kNoPath},
      {"blanks clean to nothing",
       [](Inputs& in) {
         // What was typed is two blanks, not nothing, so the expected refusal is a missing path
         // and not kNoPath.
         in.given = {"  "};
         in.names = {""};
       },
       RunCheck::kPathMissing},
      {"missing path", [](Inputs& in) { in.names[0] += ".gone"; }, RunCheck::kPathMissing},
      {"no password", [](Inputs& in) { in.password = ""; }, RunCheck::kNoPassword},
      {"no CP932 form", [](Inputs& in) { in.password.reset(); }, RunCheck::kUnusableCharacters},
      {"zero byte", [](Inputs& in) { in.password = std::string("pw\0x", 4); },
       RunCheck::kUnusableCharacters},
      {"31 bytes", [](Inputs& in) { in.password = std::string(31, 'k'); }, std::nullopt},
      {"32 bytes", [](Inputs& in) { in.password = std::string(32, 'k'); },
       RunCheck::kPasswordTooLong},
      {"32 bytes decrypting",
       [](Inputs& in) {
         // The length limit does not depend on the mode: 32 bytes are refused here just as they
         // are when encrypting.
         in.mode = RunMode::kDecrypt;
         in.password = std::string(32, 'k');
       },
       RunCheck::kPasswordTooLong},
      {"master key", [](Inputs& in) { in.password = "master"; }, RunCheck::kPasswordIsMasterKey},
      {"master key to decrypt",
       [](Inputs& in) {
         // The same password is refused as kPasswordIsMasterKey when encrypting, but decrypting
         // with it must go through.
         in.mode = RunMode::kDecrypt;
         in.password = "master";
       },
       std::nullopt},
      {"no master key set", [](Inputs& in) { in.password = in.master_key = ""; },
       RunCheck::kNoPassword},
      {"any password with no master key set",
       [](Inputs& in) {
         in.master_key = "";
         in.password = "secret";
       },
       std::nullopt},
      {"deadline yesterday", [](Inputs& in) { in.deadline = "20261215"; },
       RunCheck::kDeadlineBeforeToday},
      {"deadline at year's end", [](Inputs& in) { in.deadline = "20261231"; }, std::nullopt},
      {"deadline set, then decrypting",
       [](Inputs& in) {
         // The deadline counts in this mode too: 20250101 lies before 20261216, so the run is
         // refused although it only decrypts.
         in.mode = RunMode::kDecrypt;
         in.deadline = "20250101";
       },
       RunCheck::kDeadlineBeforeToday},
      {"no files", [](Inputs& in) { in.targets = false; }, RunCheck::kNoFiles},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Inputs inputs = Passing();
    test.spoil(inputs);
    const std::optional<RunRefusal> refusal = FirstRefusal(inputs);
    // Whether there is a refusal is compared first, and a mismatch ends the test, so a refusal
    // below always has an expected check to dereference.
    ASSERT_EQ(refusal.has_value(), test.expected.has_value());
    if (refusal) {
      EXPECT_EQ(refusal->check, *test.expected);
    }
  }
}

// Spoiling the inputs of two checks at once: the earlier check speaks.
TEST_F(RunChecksTest, TheEarlierCheckComesFirst) {
  using Spoil = void (*)(Inputs&);
  // The order of the rows is the order under test, so a new check belongs at the place where it is
  // made. Eight rows give 28 pairs.
  const std::pair<RunCheck, Spoil> in_order[] = {
      {RunCheck::kNoPath,
       [](Inputs& in) {
         // The empty path goes after the existing one, so when paired with kPathMissing the
         // missing path stands first in the list. kNoPath must still win, whatever the position of
         // the empty path.
         in.given.push_back("");
         in.names.push_back("");
       }},
      {RunCheck::kPathMissing, [](Inputs& in) { in.names[0] += ".gone"; }},
      {RunCheck::kNoPassword, [](Inputs& in) { in.password = ""; }},
      {RunCheck::kUnusableCharacters, [](Inputs& in) { in.password = std::string(40, '\0'); }},
      {RunCheck::kPasswordTooLong, [](Inputs& in) { in.password = std::string(32, 'm'); }},
      {RunCheck::kPasswordIsMasterKey, [](Inputs& in) { in.password = in.master_key; }},
      {RunCheck::kDeadlineBeforeToday, [](Inputs& in) { in.deadline = "20000101"; }},
      {RunCheck::kNoFiles, [](Inputs& in) { in.targets = false; }},
  };
  for (std::size_t first = 0; first < std::size(in_order); ++first) {
    for (std::size_t later = first + 1; later < std::size(in_order); ++later) {
      SCOPED_TRACE(::testing::Message() << first << " with " << later);
      Inputs inputs = Passing();
      // The earlier check's spoil runs last because several rows write the same password. For
      // kUnusableCharacters with kPasswordTooLong, 32 letters are replaced by 40 zero bytes, which
      // break both rules. The other way round, the 32 letters would remain and the later check
      // would answer.
      in_order[later].second(inputs);
      in_order[first].second(inputs);
      const std::optional<RunRefusal> refusal = FirstRefusal(inputs);
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->check, in_order[first].first);
    }
  }
}

TEST_F(RunChecksTest, AMissingPathIsNamedAsGiven) {
  const std::string there = folder_ / "a.txt";
  const std::string gone = folder_ / "gone";
  const std::string typed = "  \"" + gone + "\"";
  // The first path exists, so the refusal can only come from the second. That one is looked up by
  // its bare name, but must be reported with the blanks and quotes it was typed with.
  const GivenPath paths[] = {{there, there}, {typed, gone}};
  const std::optional<RunRefusal> refusal = CheckRunPaths(*DefaultEnv(), paths);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->check, RunCheck::kPathMissing);
  EXPECT_EQ(refusal->path, typed);
}

TEST(RunRefusalTextTest, EachCheckHasTheTextOfItsMode) {
  struct Case {
    RunCheck check;
    std::string_view encrypting;
    std::string_view decrypting;
  };
  // Rows that use one TextId in both columns have the same wording in either mode; the spelled-out
  // rows change only the word for the mode.
  const Case cases[] = {
      {RunCheck::kNoPath, JapaneseText(TextId::kNoPathGiven), JapaneseText(TextId::kNoPathGiven)},
      {RunCheck::kPathMissing, JapaneseText(TextId::kPathMissing),
       JapaneseText(TextId::kPathMissing)},
      {RunCheck::kNoPassword, "暗号化のパスワードが指定されていません。",
       "復号化のパスワードが指定されていません。"},
      {RunCheck::kUnusableCharacters, "暗号化のパスワードに使えない文字が含まれています。",
       "復号化のパスワードに使えない文字が含まれています。"},
      {RunCheck::kPasswordTooLong, "暗号化のパスワードは31バイト以内で指定してください。",
       "復号化のパスワードは31バイト以内で指定してください。"},
      {RunCheck::kPasswordIsMasterKey, JapaneseText(TextId::kPasswordIsMasterKey),
       JapaneseText(TextId::kPasswordIsMasterKey)},
      {RunCheck::kDeadlineBeforeToday, JapaneseText(TextId::kDeadlineBeforeToday),
       JapaneseText(TextId::kDeadlineBeforeToday)},
      {RunCheck::kNoFiles, "暗号化対象ファイルが存在しません", "復号化対象ファイルが存在しません"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.check));
    EXPECT_EQ(RefusalText(test.check, RunMode::kEncrypt), test.encrypting);
    EXPECT_EQ(RefusalText(test.check, RunMode::kDecrypt), test.decrypting);
  }
}

}  // namespace
}  // namespace kestrune
