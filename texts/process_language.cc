// The process's language: chosen once from the system's Env, unless a front end or a test
// set it first.
#include <atomic>

#include "texts/language_choice.h"

namespace kestrune {
namespace {

constexpr int kNotChosen = -1;
std::atomic<int> process_language{kNotChosen};

}  // namespace

Language ProcessLanguage() {
  int language = process_language.load();
  if (language == kNotChosen) {
    // Two first callers choose the same from the same environment.
    language = static_cast<int>(ChooseLanguage(*DefaultEnv()));
    int expected = kNotChosen;
    if (!process_language.compare_exchange_strong(expected, language)) language = expected;
  }
  return static_cast<Language>(language);
}

void SetProcessLanguage(Language language) { process_language.store(static_cast<int>(language)); }

}  // namespace kestrune
