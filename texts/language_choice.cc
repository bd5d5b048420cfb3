#include "texts/language_choice.h"

#include <string>

#include "platform/ui_language.h"

namespace kestrune {
namespace {

// The system's UI language where it has one, else the first locale variable set.
Language SystemLanguage(Env& env) {
  if (const std::optional<std::uint16_t> id = UserUiLanguageId()) {
    return LanguageOfUiLanguageId(*id);
  }
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> value = env.GetEnvironment(name);
    if (value && !value->empty()) return LanguageOfLocale(*value);
  }
  return Language::kJapanese;
}

}  // namespace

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
  if (language == "ja" || language == "C" || language == "POSIX") return Language::kJapanese;
  return Language::kEnglish;
}

Language LanguageOfUiLanguageId(std::uint16_t language_id) {
  constexpr std::uint16_t kPrimaryLanguageMask = 0x3FF;
  constexpr std::uint16_t kLangJapanese = 0x11;
  return (language_id & kPrimaryLanguageMask) == kLangJapanese ? Language::kJapanese
                                                               : Language::kEnglish;
}

Language ChooseLanguage(Env& env) {
  if (const std::optional<std::string> value = env.GetEnvironment("KESTRUNE_LANG")) {
    if (const std::optional<Language> language = LanguageOfOverride(*value)) return *language;
  }
  return SystemLanguage(env);
}

}  // namespace kestrune
