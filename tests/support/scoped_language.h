// ScopedLanguage: the process's language set for one test and put back when the object goes,
// for tests that show the other language in the same process; LanguageOfWords picks it for an
// expected message.
#pragma once

#include <algorithm>
#include <string_view>

#include "texts/language_choice.h"

namespace kestrune::testing {

class ScopedLanguage {
 public:
  explicit ScopedLanguage(Language language) : saved_(ProcessLanguage()) {
    SetProcessLanguage(language);
  }
  ~ScopedLanguage() { SetProcessLanguage(saved_); }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  Language saved_;
};

// The language an expected message is written in: Japanese when it holds a character beyond
// ASCII. Tables that mix the window's refusals with the command line's own words run each case
// in its message's language.
inline Language LanguageOfWords(std::string_view expected) {
  const bool ascii = std::all_of(expected.begin(), expected.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? Language::kEnglish : Language::kJapanese;
}

}  // namespace kestrune::testing
