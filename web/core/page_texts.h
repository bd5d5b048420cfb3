// The words the offline page's script puts on its controls, taken from the catalogue
// (texts/text_catalogue.h): one table of {key, TextId}, the window's and the command line's rows
// wherever they have the words, handed to the page's script as one JSON object. Constants and pure
// functions; safe from any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "texts/text_catalogue.h"

namespace kestrune {

struct PageTextRow {
  std::string_view key;  // the name page.js reads the text by
  TextId id;
};

// Every text the script shows, once.
std::span<const PageTextRow> PageTextRows();

// {"key": "text", ...} for every row of PageTextRows() in `language`, the texts as JSON strings
// (quotes, backslashes and control characters escaped), the keys in the table's order.
std::string PageTextsJson(Language language);

}  // namespace kestrune
