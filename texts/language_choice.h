// The language of the texts users read, chosen once per process: KESTRUNE_LANG=ja|en when it
// says one of those; else the system's UI language where it has one (platform/ui_language.h:
// Windows), and elsewhere the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set and
// not empty (Japanese for a Japanese locale and for C/POSIX, English for any other language;
// Japanese when none is set).
// Safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/env.h"
#include "texts/text_catalogue.h"

namespace kestrune {

// The language the environment asks for, as above.
Language ChooseLanguage(Env& env);

// The parts of the choice, for the tests of each system's rule.
// KESTRUNE_LANG's value: "ja" or "en", else none.
std::optional<Language> LanguageOfOverride(std::string_view value);
// A POSIX locale variable's value ("ja_JP.UTF-8", "C", "ja:en" for LANGUAGE, "en_GB").
Language LanguageOfLocale(std::string_view locale);
// A Windows UI language id (LANGID): Japanese for the primary language LANG_JAPANESE.
Language LanguageOfUiLanguageId(std::uint16_t language_id);

// The process's language: chosen from the system's Env at the first call, unless set before
// (texts/process_language.cc; the offline page defines its own, set by its script).
Language ProcessLanguage();
// Sets the process's language (for tests that show both languages in one process).
void SetProcessLanguage(Language language);

}  // namespace kestrune
