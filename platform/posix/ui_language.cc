/*
 * Always answers with no id, whatever the user's settings.
 */
#include "platform/ui_language.h"

namespace kestrune {

std::optional<std::uint16_t> UserUiLanguageId() { return std::nullopt; }

}  // namespace kestrune
