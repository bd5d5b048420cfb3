// The page's language: the one its script names at each call (the page has no environment of
// its own to choose one from). The page runs on one thread.
#include "texts/language_choice.h"

namespace kestrune {
namespace {

Language page_language = Language::kJapanese;

}  // namespace

Language ProcessLanguage() { return page_language; }

void SetProcessLanguage(Language language) { page_language = language; }

}  // namespace kestrune
