// The Win32 host's resource script against the dialogs' layouts: every DIALOGEX block of
// ui/win32/kestrune.rc, read as the resource compiler reads it (names of style bits, quoted
// strings with their escapes, the version's macro), says what ui/window/dialog_layouts.h says,
// dialog by dialog and control by control, and the script holds no dialog the layouts lack.
// The comparison itself is shown to notice each kind of drift, on edited copies of the script.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window/dialog_layouts.h"
#include "version_macros.h"

namespace kestrune::ui::testing {
namespace {

// Binary mode keeps the bytes as they stand, so a carriage return stays at the end of a line for
// Tokens to skip. A file that cannot be opened gives an empty string, which both tests catch with
// their first assertions.
std::string ReadScript() {
  std::ifstream file(KESTRUNE_RESOURCE_SCRIPT, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A line's tokens: quoted strings (unquoted, escapes resolved, marked by a leading '"'), words
// (names and numbers) and the punctuation ',' and '|'.
std::vector<std::string> Tokens(std::string_view line) {
  // For example, CONTROL "OK", IDOK becomes four tokens: the word CONTROL, the string OK behind
  // its marking quote, a comma, and the word IDOK.
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == ',' || c == '|') {
      tokens.emplace_back(1, c);
      ++i;
    } else if (c == '"') {
      // The marking quote lets Text tell a string from a name. It also keeps a string that holds
      // only a comma or a bar from being taken for punctuation by Fields or Style.
      std::string text = "\"";
      for (++i; i < line.size(); ++i) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {  // "" stands for one quote
            text += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        // A backslash takes the next character with it, so this must run before that character is
        // looked at alone: \n and \t become a newline and a tab, and two backslashes give one.
        if (line[i] == '\\' && i + 1 < line.size()) {
          ++i;
          text += line[i] == 'n' ? '\n' : line[i] == 't' ? '\t' : line[i];
        } else {
          text += line[i];
        }
      }
      tokens.push_back(text);
    } else {
      // The branches above have taken blanks, punctuation and quotes, so a word has at least one
      // character and the outer loop moves on. A slash does not end a word, so //CONTROL stays one
      // token.
      std::size_t end = i;
      while (end < line.size() && std::string_view(" \t\r,|\"").find(line[end]) == line.npos) {
        ++end;
      }
      tokens.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return tokens;
}

// The tokens split at the commas.
std::vector<std::vector<std::string>> Fields(const std::vector<std::string>& tokens,
                                             std::size_t from) {
  // Starting with one empty field makes n commas give n + 1 fields: "70, 9, 48, 18" has three
  // commas and gives four. Two commas in a row leave an empty field, which Text and Number report
  // and Style reads as no bits.
  std::vector<std::vector<std::string>> fields(1);
  for (std::size_t i = from; i < tokens.size(); ++i) {
    if (tokens[i] == ",") {
      fields.emplace_back();
    } else {
      fields.back().push_back(tokens[i]);
    }
  }
  return fields;
}

// What the script says, in the layouts' terms; `problems` collects what could not be read.
struct ScriptControl {
  int id = 0;
  std::string window_class;
  std::string caption;
  std::uint32_t style = 0;
  DialogRect rect{};
  std::uint32_t ex_style = 0;
};

struct ScriptDialog {
  std::string name;
  // Width and height are the last two of the four DIALOGEX numbers. The first two, the position,
  // are neither kept nor compared.
  int width = 0;
  int height = 0;
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  std::string caption;
  int font_points = 0;
  std::string font_face;
  int font_weight = 0;
  int font_italic = 0;
  int font_charset = 0;
  std::vector<ScriptControl> controls;
};

// Reads the script line by line, with two flags for where it stands: inside a dialog, and inside
// that dialog's control list. Reading goes on after a problem, so one run reports as much as it
// can. `problems` is not cleared between calls, so use a new reader for each script.
class ScriptReader {
 public:
  std::vector<ScriptDialog> Read(const std::string& script) {
    std::vector<ScriptDialog> dialogs;
    std::istringstream lines(script);
    std::string line;
    bool in_dialog = false;
    bool in_controls = false;
    while (std::getline(lines, line)) {
      const std::vector<std::string> tokens = Tokens(line);
      // Only a line that begins with // is a comment here. The dropped-control edit below relies
      // on this to make a CONTROL line vanish.
      if (tokens.empty() || tokens[0].starts_with("//")) continue;
      if (tokens.size() > 1 && tokens[1] == "DIALOGEX") {
        // The dialog is added before its numbers are checked, so one with a bad header still
        // counts as written. Its sizes then stay 0 and show up as differences too.
        ScriptDialog& dialog = dialogs.emplace_back();
        dialog.name = tokens[0];
        const auto fields = Fields(tokens, 2);
        if (fields.size() != 4) {
          problems.push_back(dialog.name + ": DIALOGEX wants four numbers");
          continue;
        }
        // In "DIALOGEX 0, 0, 201, 107" fields 2 and 3 give a width of 201 and a height of 107.
        dialog.width = Number(fields[2]);
        dialog.height = Number(fields[3]);
        in_dialog = true;
        continue;
      }
      // Whatever the script holds outside a dialog is passed over, including the BEGIN and END of
      // other kinds of block.
      if (!in_dialog) continue;
      // Fetched anew for each line, because adding the next dialog may move the vector's elements
      // and leave an older reference dangling.
      ScriptDialog& dialog = dialogs.back();
      const std::string& keyword = tokens[0];
      if (keyword == "STYLE") {
        dialog.style = Style(std::vector<std::string>(tokens.begin() + 1, tokens.end()));
      } else if (keyword == "EXSTYLE") {
        dialog.ex_style = Style(std::vector<std::string>(tokens.begin() + 1, tokens.end()));
      } else if (keyword == "CAPTION") {
        dialog.caption = Text(std::vector<std::string>(tokens.begin() + 1, tokens.end()));
      } else if (keyword == "FONT") {
        const auto fields = Fields(tokens, 1);
        if (fields.size() != 5) {
          problems.push_back(dialog.name + ": FONT wants five fields");
          continue;
        }
        dialog.font_points = Number(fields[0]);
        dialog.font_face = Text(fields[1]);
        dialog.font_weight = Number(fields[2]);
        dialog.font_italic = Number(fields[3]);
        dialog.font_charset = Number(fields[4]);
      } else if (keyword == "BEGIN") {
        // A CONTROL line before BEGIN is not accepted; it falls through to the unexpected-line
        // problem.
        in_controls = true;
      } else if (keyword == "END") {
        in_dialog = in_controls = false;
      } else if (keyword == "CONTROL" && in_controls) {
        // Something is added even when the line could not be read, so later controls keep their
        // positions. Differences pairs controls by position.
        dialog.controls.push_back(Control(dialog.name, Fields(tokens, 1)));
      } else {
        // Inside a dialog nothing is skipped silently: a statement this reader does not know, even
        // a valid one such as a shorthand for a button, makes the comparison fail.
        problems.push_back(dialog.name + ": unexpected line: " + line);
      }
    }
    return dialogs;
  }

  std::vector<std::string> problems;

 private:
  ScriptControl Control(const std::string& dialog,
                        const std::vector<std::vector<std::string>>& fields) {
    ScriptControl control;
    // The order is caption, id, class, style, x, y, width, height, and then an extended style that
    // may be left out, which reads as 0.
    if (fields.size() != 8 && fields.size() != 9) {
      problems.push_back(dialog + ": CONTROL wants 8 or 9 fields");
      return control;
    }
    control.caption = Text(fields[0]);
    control.id = Number(fields[1]);
    control.window_class = Text(fields[2]);
    control.style = Style(fields[3]);
    control.rect = {Number(fields[4]), Number(fields[5]), Number(fields[6]), Number(fields[7])};
    if (fields.size() == 9) control.ex_style = Style(fields[8]);
    return control;
  }

  // A quoted string, or a name the script defines elsewhere (the version's caption, an icon's
  // resource name, which the layouts also give by name).
  std::string Text(const std::vector<std::string>& field) {
    if (field.size() != 1) {
      problems.push_back("one string or name wanted");
      return {};
    }
    const std::string& token = field[0];
    if (token.starts_with('"')) return token.substr(1);
    // The script holds only the macro's name, so its value is taken from version_macros.h to
    // compare with the layout's caption.
    if (token == "KESTRUNE_ABOUT_BOX_TITLE") return KESTRUNE_ABOUT_BOX_TITLE;
    return token;
  }

  int Number(const std::vector<std::string>& field) {
    // The two button ids that Windows defines by name. Another name used as a number ends as a
    // "not a number" problem until it is added here.
    static const std::map<std::string, int> kNamed = {{"IDOK", 1}, {"IDCANCEL", 2}};
    if (field.size() != 1) {
      problems.push_back("one number wanted");
      return 0;
    }
    const auto named = kNamed.find(field[0]);
    if (named != kNamed.end()) return named->second;
    try {
      // Base 0 reads 0x as hex and a leading 0 as octal. Both a word without digits and a value
      // too large for int throw, and the catch below turns either into a problem.
      return std::stoi(field[0], nullptr, 0);
    } catch (const std::exception&) {
      problems.push_back("not a number: " + field[0]);
      return 0;
    }
  }

  std::uint32_t Style(const std::vector<std::string>& tokens) {
    std::uint32_t style = 0;
    for (const std::string& token : tokens) {
      if (token == "|") continue;
      // An optional, not a plain 0, because some names stand for no bits: ES_LEFT is 0 in the
      // Windows headers and must still count as known.
      std::optional<std::uint32_t> value;
      for (const dialog_style::NamedStyle& named : dialog_style::kStyleNames) {
        if (named.name == token) value = named.value;
      }
      if (!value) {
        // Only names from the layouts' table are accepted, so a style written as a number is
        // reported as well. The unknown token adds no bits and the rest are still combined.
        problems.push_back("style bit unknown to the layouts: " + token);
        continue;
      }
      style |= *value;
    }
    return style;
  }
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Every way the script's dialog differs from the layout, one line each.
std::vector<std::string> Differences(const DialogLayout& layout, const ScriptDialog& dialog) {
  std::vector<std::string> differences;
  const std::string where = std::string(layout.resource_name);
  // Takes any two types that compare with ==, so numbers, style masks and strings share it. The
  // first value is the script's and the second the layout's.
  auto differ = [&](const std::string& what, const auto& script, const auto& table) {
    if (!(script == table)) differences.push_back(where + " " + what);
  };
  differ("width", dialog.width, layout.width);
  differ("height", dialog.height, layout.height);
  differ("style", dialog.style, layout.style);
  differ("extended style", dialog.ex_style, layout.ex_style);
  differ("caption", dialog.caption, std::string(layout.caption));
  const LayoutFont& font = layout.font;
  differ("font size", dialog.font_points, font.points);
  differ("font face", dialog.font_face, std::string(font.face));
  differ("font weight", dialog.font_weight, font.weight);
  differ("font italic", dialog.font_italic, font.italic ? 1 : 0);
  differ("font character set", dialog.font_charset, font.charset);
  // Needed because the loop below stops at the shorter list: with five controls in the script and
  // six in the layout, it would compare five pairs and never mention the sixth.
  differ("number of controls", dialog.controls.size(), layout.controls.size());
  for (std::size_t i = 0; i < dialog.controls.size() && i < layout.controls.size(); ++i) {
    const ScriptControl& script = dialog.controls[i];
    const DialogControl& table = layout.controls[i];
    // The index and the layout's name tell controls apart in the failure text. Since pairing is by
    // position, one control dropped from the middle makes the later ones differ too.
    const std::string control =
        "control " + std::to_string(i) + " (" + std::string(table.name) + ") ";
    differ(control + "id", script.id, table.id);
    differ(control + "class", script.window_class,
           std::string(WindowClassName(table.window_class)));
    differ(control + "caption " + Quoted(script.caption), script.caption,
           std::string(table.caption));
    differ(control + "style", script.style, table.style);
    differ(control + "x", script.rect.x, table.rect.x);
    differ(control + "y", script.rect.y, table.rect.y);
    differ(control + "width", script.rect.width, table.rect.width);
    differ(control + "height", script.rect.height, table.rect.height);
    differ(control + "extended style", script.ex_style, table.ex_style);
  }
  return differences;
}

// Every difference between the script and the layouts, and what could not be read.
std::vector<std::string> ScriptDifferences(const std::string& script) {
  ScriptReader reader;
  const std::vector<ScriptDialog> dialogs = reader.Read(script);
  // Problems come first and count as differences, so a script that could not be fully read never
  // passes as equal.
  std::vector<std::string> differences = reader.problems;
  for (const DialogLayout* layout : kDialogLayouts) {
    int found = 0;
    for (const ScriptDialog& dialog : dialogs) {
      if (dialog.name != layout->resource_name) continue;
      ++found;
      for (std::string& difference : Differences(*layout, dialog)) {
        differences.push_back(std::move(difference));
      }
    }
    // Zero means the dialog is missing and two or more that its name is repeated; in that case
    // each copy has been compared above.
    if (found != 1) {
      differences.push_back(std::string(layout->resource_name) + " written " +
                            std::to_string(found) + " times");
    }
  }
  // The loop above looks only for dialogs the layouts name. Once each of those is found exactly
  // once, an unequal total shows that the script holds another dialog.
  if (dialogs.size() != std::size(kDialogLayouts)) {
    differences.push_back(std::to_string(dialogs.size()) + " dialogs in the script");
  }
  return differences;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(DialogScriptTest, TheResourceScriptSaysWhatTheLayoutsSay) {
  const std::string script = ReadScript();
  // Stops a missing or empty script here with its path, instead of listing every dialog as absent.
  ASSERT_NE(script.find("DIALOGEX"), std::string::npos) << "no dialog in " KESTRUNE_RESOURCE_SCRIPT;
  const std::vector<std::string> differences = ScriptDifferences(script);
  EXPECT_TRUE(differences.empty()) << Lines(differences);
}

// One edit of the script, which the comparison must notice.
struct Drift {
  const char* what;
  std::string_view from;
  std::string_view to;
};

// This proves something only while the test above passes: if the unedited script already differed,
// every edit would seem to be noticed.
TEST(DialogScriptTest, EachKindOfDriftIsNoticed) {
  const std::string script = ReadScript();
  // Each `from` is matched byte for byte, with its blanks and line end, so reformatting the script
  // means updating this table. The last entry needs WS_SYSMENU to be followed directly by a
  // newline.
  const Drift drifts[] = {
      {"a moved control", "70, 9, 48, 18", "71, 9, 48, 18"},
      {"a resized dialog", "DIALOGEX 0, 0, 201, 107", "DIALOGEX 0, 0, 201, 108"},
      {"a lost style bit", "ES_LEFT | ES_PASSWORD | ", "ES_LEFT | "},
      {"an added extended style", "WS_EX_ACCEPTFILES | WS_EX_APPWINDOW",
       "WS_EX_ACCEPTFILES | WS_EX_APPWINDOW | WS_EX_CLIENTEDGE"},
      {"a changed caption", "\"実行\"", "\"実 行\""},
      {"a changed title", "CAPTION \"マスターキーの設定\"", "CAPTION \"マスターキー設定\""},
      {"a renumbered control", "\"復号化期限\", 1021", "\"復号化期限\", 1023"},
      {"another class", "\"Static\", SS_ICON", "\"Button\", SS_ICON"},
      {"another font", "FONT 8, \"MS Shell Dlg\"", "FONT 9, \"MS Shell Dlg\""},
      {"a dropped control", "  CONTROL \"Button1\"", "//CONTROL \"Button1\""},
      {"a style the layouts do not know", "WS_SYSMENU\n", "WS_SYSMENU | WS_THICKFRAME\n"},
  };
  for (const Drift& drift : drifts) {
    // Only the first match is edited, which is enough: changing "70, 9, 48, 18" to "71, 9, 48, 18"
    // makes one control's x read 71 where the layout has 70.
    const std::size_t at = script.find(drift.from);
    ASSERT_NE(at, std::string::npos) << drift.what << ": the script no longer has " << drift.from;
    // A fresh copy for each drift, so that an earlier edit cannot be what makes a later one seem
    // noticed.
    std::string drifted = script;
    drifted.replace(at, drift.from.size(), drift.to);
    EXPECT_FALSE(ScriptDifferences(drifted).empty()) << drift.what << " went unnoticed";
  }
}

}  // namespace
}  // namespace kestrune::ui::testing
