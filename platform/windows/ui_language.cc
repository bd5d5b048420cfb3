/*
 * Reports the user's Windows interface language; the optional is never empty.
 */
#include "platform/ui_language.h"

#include <windows.h>

namespace kestrune {

std::optional<std::uint16_t> UserUiLanguageId() { return ::GetUserDefaultUILanguage(); }

}  // namespace kestrune
