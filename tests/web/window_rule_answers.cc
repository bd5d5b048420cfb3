// The window's answers to the table of rules the offline page must share with it: each row is a
// run's inputs (the selections picked one after another, the mode pressed, the password, the
// deadline) given to the window's logic through the fake host of tests/window/, in both
// languages. Prints one JSON object a line for each row and language: the inputs and what the
// window said, the refusal's words or (for a row without a mode pressed) the mode the
// selections left. The browser test (tests/web/page_test.py, RuleTableTest) gives the page the
// same inputs and compares its answers with these.
//   window_rule_answers
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "tests/window/fake_window_host.h"
#include "texts/json_text.h"
#include "texts/language_choice.h"

namespace kestrune::ui::testing {
namespace {

struct RuleRow {
  const char* name;
  std::vector<std::vector<std::string>> selections;  // file names, one selection after another
  std::optional<RunMode> mode;  // pressed after the selections; none: the answer is the mode
  std::string password;         // typed in the box of the mode
  bool deadline_in_the_past = false;
};

const std::vector<RuleRow>& RuleRows() {
  using enum RunMode;
  static const std::vector<RuleRow> kRows = {
      {"no files", {}, kEncrypt, "pw"},
      {"no files, decrypting", {}, kDecrypt, "pw"},
      {"no password", {{"a.txt"}}, kEncrypt, ""},
      {"no password, decrypting", {{"a.psw"}}, kDecrypt, ""},
      {"a character without a CP932 form", {{"a.txt"}}, kEncrypt, "鍵😀"},
      {"32 bytes", {{"a.txt"}}, kEncrypt, std::string(32, 'x')},
      {"32 bytes in CP932 from 16 characters",
       {{"a.psw"}},
       kDecrypt,
       "パスワードパスワードパスワード長"},
      {"a zero byte", {{"a.txt"}}, kEncrypt, std::string("pass\0word", 9)},
      {"a zero byte in 32 bytes", {{"a.txt"}}, kEncrypt, std::string(31, 'x') + '\0'},
      {"a deadline well in the past", {{"a.txt"}}, kEncrypt, "pw", true},
      {"a deadline in the past, decrypting", {{"a.psw"}}, kDecrypt, "pw", true},
      {"only .psw", {{"a.psw", "b.PSW"}}, std::nullopt, ""},
      {"a mix after only .psw", {{"a.psw"}, {"a.psw", "b.txt"}}, std::nullopt, ""},
      {"only other files after only .psw", {{"a.psw"}, {"b.txt"}}, std::nullopt, ""},
      {"a mix first", {{"a.psw", "b.txt"}}, std::nullopt, ""},
  };
  return kRows;
}

const char* ModeName(RunMode mode) { return mode == RunMode::kDecrypt ? "decrypt" : "encrypt"; }

// "YYYY-MM-DD", as a date box holds it.
std::string DateText(const LocalDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

class WindowRules {
 public:
  WindowRules() {
    auto& environment = env_.faults().environment;
    for (const char* name : {"ProgramData", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      environment[name] = temp_ / name;
    }
  }

  // The row's inputs and the window's answer, as one JSON object.
  std::string Answer(const RuleRow& row) {
    host_.Reset();
    worker_.WaitForWorker();
    MainWindowLogic window(
        host_,
        MainWindowSettings{env_, worker_, master_key_, kestrune::testing::kTestHeaderKey, {}});
    window.OnInitDialog();
    const LocalDate today = env_.Today();
    const LocalDate past{today.year - 2, today.month, 1};
    if (row.deadline_in_the_past) {
      host_.deadline = {PickedDeadline::Kind::kDate, past};
      window.OnDeadlineChanged();
    }
    for (const std::vector<std::string>& names : row.selections) {
      std::vector<std::string> paths;
      for (const std::string& name : names) {
        std::ofstream(temp_ / name) << 'x';
        paths.push_back(temp_ / name);
      }
      window.OnDropFiles(paths);
    }
    std::string answer;
    if (!row.mode) {
      answer = ModeName(window.run_mode());
    } else {
      if (window.run_mode() != *row.mode) {
        const ControlId box =
            *row.mode == RunMode::kDecrypt ? ControlId::kDecryptMode : ControlId::kEncryptMode;
        host_.controls[box].checked = true;
        window.OnCommand(box);
      }
      host_.SetControlText(*row.mode == RunMode::kDecrypt ? ControlId::kDecryptPassword
                                                          : ControlId::kEncryptPassword,
                           row.password);
      host_.messages.clear();
      window.OnCommand(ControlId::kRunButton);
      // A row that passes every check (none should) runs to its end and answers "".
      if (!host_.messages.empty()) answer = host_.messages.front();
      (void)host_.RunTimersUntilIdle(window);
    }
    std::string json = "{\"case\":" + JsonString(row.name) + ",\"selections\":[";
    for (std::size_t i = 0; i < row.selections.size(); ++i) {
      json += i == 0 ? "[" : ",[";
      for (std::size_t j = 0; j < row.selections[i].size(); ++j) {
        json += (j == 0 ? "" : ",") + JsonString(row.selections[i][j]);
      }
      json += "]";
    }
    json += "],\"mode\":";
    json += row.mode ? JsonString(ModeName(*row.mode)) : "null";
    json += ",\"password\":" + JsonString(row.password);
    json += ",\"deadline\":";
    json += row.deadline_in_the_past ? JsonString(DateText(past)) : "null";
    json += ",\"window\":" + JsonString(answer) + "}";
    return json;
  }

 private:
  kestrune::testing::TempFolder temp_;
  FaultEnv env_{DefaultEnv()};
  BatchWorker worker_{env_};
  MasterKeyInForce master_key_;  // the page has none
  FakeWindowHost host_;
};

}  // namespace
}  // namespace kestrune::ui::testing

int main() {
  using namespace kestrune;
  ui::testing::WindowRules window;
  for (const auto& [language, lang] :
       {std::pair{Language::kJapanese, "ja"}, std::pair{Language::kEnglish, "en"}}) {
    SetProcessLanguage(language);
    for (const ui::testing::RuleRow& row : ui::testing::RuleRows()) {
      std::string json = window.Answer(row);
      json.insert(1, "\"lang\":\"" + std::string(lang) + "\",");
      std::cout << json << '\n';
    }
  }
  return std::cout.good() ? 0 : 1;
}
