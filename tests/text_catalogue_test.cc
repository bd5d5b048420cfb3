// The catalogue: every text in both languages with the same placeholders, English free of
// Japanese, every Japanese caption of the dialogs' layouts found with its English; and the
// choice of the language from the environment (POSIX's locale variables, Windows's UI language).
#include "texts/text_catalogue.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/fault_env.h"
#include "tests/support/scoped_language.h"
#include "texts/language_choice.h"
#include "ui/window/dialog_layouts.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kestrune {
namespace {

// Whether UTF-8 `text` holds a kana, a kanji or a full-width form (U+3000 to U+9FFF, U+FF00 to
// U+FFEF): what an English text must not show.
bool HasJapanese(std::string_view text) {
  for (std::size_t at = 0; at + 2 < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (lead >= 0xE3 && lead <= 0xE9) return true;                  // U+3000..U+9FFF
    if (lead == 0xEF && next >= 0xBC && next <= 0xBF) return true;  // U+FF00..U+FFFF
  }
  return false;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

TEST(TextCatalogueTest, EveryTextHasBothLanguagesWithTheSamePlaceholders) {
  for (const CatalogueRow& row : kCatalogue) {
    SCOPED_TRACE(row.english);
    EXPECT_FALSE(row.japanese.empty());
    EXPECT_FALSE(row.english.empty());
    EXPECT_NE(row.japanese, row.english);
    EXPECT_EQ(PlaceholdersOf(row.english), PlaceholdersOf(row.japanese));
    EXPECT_FALSE(HasJapanese(row.english));
    EXPECT_EQ(TextIn(row.id, Language::kJapanese), row.japanese);
    EXPECT_EQ(TextIn(row.id, Language::kEnglish), row.english);
  }
}

TEST(TextCatalogueTest, FormatFillsEveryPlaceholderOfTheLanguage) {
  EXPECT_EQ(FormatTextIn(TextId::kSummaryCountLine, Language::kJapanese,
                         {{"label", "処理件数"}, {"count", "  7"}}),
            "処理件数[  7]件");
  EXPECT_EQ(FormatTextIn(TextId::kSummaryCountLine, Language::kEnglish,
                         {{"count", "1,234"}, {"label", "Processed"}}),
            "Processed [1,234]");
  // A value is put in as it is, braces and all; a placeholder without a value stays.
  EXPECT_EQ(FormatTextIn(TextId::kAboutContactLine, Language::kEnglish, {{"address", "{x}"}}),
            "Contact: {x}");
  EXPECT_EQ(FormatTextIn(TextId::kAboutContactLine, Language::kEnglish, {}), "Contact: {address}");
}

// Each dialog's title and each control's caption that is not plain ASCII (the Japanese ones) is
// a caption row of the catalogue, so that a host shows its English; the rest ("OK", an icon's
// name) are shown as they are.
TEST(TextCatalogueTest, EveryJapaneseCaptionOfTheLayoutsHasItsEnglish) {
  const testing::ScopedLanguage english(Language::kEnglish);
  int japanese_captions = 0;
  auto check = [&](std::string_view caption) {
    SCOPED_TRACE(caption);
    if (IsAscii(caption)) {
      EXPECT_EQ(DisplayedCaption(caption), caption);
      return;
    }
    ++japanese_captions;
    const std::optional<TextId> id = CaptionTextId(caption);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(JapaneseText(*id), caption);
    EXPECT_EQ(DisplayedCaption(caption), TextIn(*id, Language::kEnglish));
  };
  for (const ui::DialogLayout* layout : ui::kDialogLayouts) {
    check(layout->caption);
    for (const ui::DialogControl& control : layout->controls) check(control.caption);
  }
  EXPECT_GE(japanese_captions, 18);
  const testing::ScopedLanguage japanese(Language::kJapanese);
  EXPECT_EQ(DisplayedCaption("実行"), "実行");
}

TEST(LanguageChoiceTest, KestruneLangSaysJaOrEnElseItIsIgnored) {
  EXPECT_EQ(LanguageOfOverride("ja"), Language::kJapanese);
  EXPECT_EQ(LanguageOfOverride("en"), Language::kEnglish);
  for (std::string_view other : {"", "EN", "fr", "ja_JP", "en_US.UTF-8"}) {
    EXPECT_EQ(LanguageOfOverride(other), std::nullopt) << other;
  }
}

// The environment of one case: every variable the choice reads, unset unless named.
struct Environment {
  std::map<std::string, std::optional<std::string>> set;
};

Language ChooseIn(const Environment& environment) {
  FaultEnv env(DefaultEnv());
  for (const char* name : {"KESTRUNE_LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    env.faults().environment[name] = std::nullopt;
  }
  for (const auto& [name, value] : environment.set) env.faults().environment[name] = value;
  return ChooseLanguage(env);
}

#ifndef _WIN32

TEST(LanguageChoiceTest, PosixTakesTheFirstLocaleVariableSetAndNotEmpty) {
  const struct {
    const char* name;
    Environment environment;
    Language expected;
  } cases[] = {
      {"nothing set", {}, Language::kJapanese},
      {"Japanese LANG", {{{"LANG", "ja_JP.UTF-8"}}}, Language::kJapanese},
      {"bare ja", {{{"LANG", "ja"}}}, Language::kJapanese},
      {"EUC-JP", {{{"LANG", "ja_JP.eucJP"}}}, Language::kJapanese},
      {"C", {{{"LANG", "C"}}}, Language::kJapanese},
      {"C.UTF-8", {{{"LANG", "C.UTF-8"}}}, Language::kJapanese},
      {"POSIX", {{{"LC_ALL", "POSIX"}}}, Language::kJapanese},
      {"English LANG", {{{"LANG", "en_US.UTF-8"}}}, Language::kEnglish},
      {"German LANG", {{{"LANG", "de_DE.UTF-8"}}}, Language::kEnglish},
      {"a modifier", {{{"LANG", "en_IE@euro"}}}, Language::kEnglish},
      {"LC_MESSAGES before LANG",
       {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}},
       Language::kEnglish},
      {"LC_ALL before LC_MESSAGES",
       {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}},
       Language::kJapanese},
      {"LANGUAGE first of all",
       {{{"LANGUAGE", "en"}, {"LC_ALL", "ja_JP.UTF-8"}}},
       Language::kEnglish},
      {"LANGUAGE's first entry",
       {{{"LANGUAGE", "ja:en"}, {"LANG", "en_US.UTF-8"}}},
       Language::kJapanese},
      {"LANGUAGE's first entry English", {{{"LANGUAGE", "en_GB:ja"}}}, Language::kEnglish},
      {"an empty variable is passed over",
       {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}},
       Language::kEnglish},
      {"KESTRUNE_LANG wins",
       {{{"KESTRUNE_LANG", "en"}, {"LANG", "ja_JP.UTF-8"}}},
       Language::kEnglish},
      {"KESTRUNE_LANG ja wins",
       {{{"KESTRUNE_LANG", "ja"}, {"LANGUAGE", "en"}}},
       Language::kJapanese},
      {"an unknown KESTRUNE_LANG is ignored",
       {{{"KESTRUNE_LANG", "fr"}, {"LANG", "en_US.UTF-8"}}},
       Language::kEnglish},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(ChooseIn(test.environment), test.expected) << test.name;
  }
}

#else

TEST(LanguageChoiceTest, WindowsUiLanguageIsJapaneseForAnyJapaneseSublanguage) {
  EXPECT_EQ(LanguageOfUiLanguageId(0x0411), Language::kJapanese);  // ja-JP
  EXPECT_EQ(LanguageOfUiLanguageId(0x0011), Language::kJapanese);  // LANG_JAPANESE, neutral
  EXPECT_EQ(LanguageOfUiLanguageId(0x0409), Language::kEnglish);   // en-US
  EXPECT_EQ(LanguageOfUiLanguageId(0x0809), Language::kEnglish);   // en-GB
  EXPECT_EQ(LanguageOfUiLanguageId(0x0407), Language::kEnglish);   // de-DE
  EXPECT_EQ(LanguageOfUiLanguageId(0x0804), Language::kEnglish);   // zh-CN
}

// The locale variables say nothing on Windows: KESTRUNE_LANG, else the user's UI language (which
// a ctest case names in KESTRUNE_EXPECTED_UI_LANGUAGE, for the Wine LANG it runs under).
TEST(LanguageChoiceTest, WindowsTakesKestruneLangElseTheUserUiLanguage) {
  EXPECT_EQ(ChooseIn({{{"KESTRUNE_LANG", "en"}, {"LANG", "ja_JP.UTF-8"}}}), Language::kEnglish);
  EXPECT_EQ(ChooseIn({{{"KESTRUNE_LANG", "ja"}}}), Language::kJapanese);
  const Language system = LanguageOfUiLanguageId(::GetUserDefaultUILanguage());
  EXPECT_EQ(ChooseIn({{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "ja"}}}), system);
  EXPECT_EQ(ChooseIn({{{"KESTRUNE_LANG", "xx"}}}), system);
  if (const char* expected = std::getenv("KESTRUNE_EXPECTED_UI_LANGUAGE")) {
    EXPECT_EQ(system, *LanguageOfOverride(expected));
  }
}

#endif

}  // namespace
}  // namespace kestrune
