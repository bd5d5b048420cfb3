/*
 * Chooses the language of the program's texts and keeps that choice for the process. A recognised
 * KESTRUNE_LANG wins; otherwise the system decides, through the user's UI language on Windows and
 * through the locale variables elsewhere. ProcessLanguage makes the choice on first use and stores
 * it in an atomic, unless SetProcessLanguage has stored one already.
 */
#include "ui/window/language_choice.h"

#include <atomic>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kestrune {
namespace {

// Must differ from each Language value cast to int, or that language would look like no choice.
constexpr int kNotChosen = -1;
std::atomic<int> process_language{kNotChosen};

#ifdef _WIN32
Language SystemLanguage(Env&) { return LanguageOfUiLanguageId(::GetUserDefaultUILanguage()); }
#else
Language SystemLanguage(Env& env) {
  // The first variable with text decides, even for a language not offered here: LANG=fr_FR gives
  // English. Empty ones are skipped.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> value = env.GetEnvironment(name);
    if (value && !value->empty()) return LanguageOfLocale(*value);
  }
  return Language::kJapanese;
}
#endif

}  // namespace

// The match is exact, so "JA" or "ja_JP" gives nothing and ChooseLanguage falls back to the
// system.
std::optional<Language> LanguageOfOverride(std::string_view value) {
  if (value == "ja") return Language::kJapanese;
  if (value == "en") return Language::kEnglish;
  return std::nullopt;
}

Language LanguageOfLocale(std::string_view locale) {
  // LANGUAGE lists languages by preference ("ja:en"): the first decides.
  locale = locale.substr(0, locale.find(':'));
  // The language is what comes before the territory, the encoding and the modifier.
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  // "ja_JP.UTF-8" is cut to "ja" and "C.UTF-8" to "C"; both give Japanese, as does having no
  // variable set.
  if (language == "ja" || language == "C" || language == "POSIX") return Language::kJapanese;
  return Language::kEnglish;
}

Language LanguageOfUiLanguageId(std::uint16_t language_id) {
  constexpr std::uint16_t kPrimaryLanguageMask = 0x3FF;
  constexpr std::uint16_t kLangJapanese = 0x11;
  // The low ten bits hold the primary language, the rest the regional variant: 0x0411 & 0x3FF is
  // 0x11, Japanese.
  return (language_id & kPrimaryLanguageMask) == kLangJapanese ? Language::kJapanese
                                                               : Language::kEnglish;
}

Language ChooseLanguage(Env& env) {
  if (const std::optional<std::string> value = env.GetEnvironment("KESTRUNE_LANG")) {
    if (const std::optional<Language> language = LanguageOfOverride(*value)) return *language;
  }
  return SystemLanguage(env);
}

Language ProcessLanguage() {
  int language = process_language.load();
  if (language == kNotChosen) {
    // Two first callers choose the same from the same environment.
    language = static_cast<int>(ChooseLanguage(*DefaultEnv()));
    int expected = kNotChosen;
    // A failed exchange puts the value already stored into `expected`, so a language set in the
    // meantime wins over the one just computed.
    if (!process_language.compare_exchange_strong(expected, language)) language = expected;
  }
  return static_cast<Language>(language);
}

void SetProcessLanguage(Language language) { process_language.store(static_cast<int>(language)); }

}  // namespace kestrune
