#include "web/core/page_texts.h"

#include <string_view>

#include "cli/json_text.h"

namespace kestrune {
namespace {

struct PageText {
  std::string_view key;
  TextId id;
};

constexpr PageText kPageTexts[] = {
    {"title", TextId::kMainWindowTitle},
    {"encrypt", TextId::kEncryptMode},
    {"decrypt", TextId::kDecryptMode},
};

}  // namespace

std::string PageTextsJson(Language language) {
  std::string json = "{";
  for (const PageText& text : kPageTexts) {
    if (json.size() > 1) json += ",";
    json += JsonString(text.key) + ":" + JsonString(TextIn(text.id, language));
  }
  return json + "}";
}

}  // namespace kestrune
