// ScopedLanguage: the process's language set for one test and put back when the object goes,
// for tests that show the other language in the same process.
#pragma once

#include "ui/window/language_choice.h"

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

}  // namespace kestrune::testing
