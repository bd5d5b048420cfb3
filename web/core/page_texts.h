// The texts the offline page shows, by the keys its script uses, from the one catalogue.
#pragma once

#include <string>

#include "ui/window/text_catalogue.h"

namespace kestrune {

// A JSON object {"key": "text", ...} of the page's texts in `language`.
std::string PageTextsJson(Language language);

}  // namespace kestrune
