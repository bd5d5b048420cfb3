/*
 * Looks up texts by id and fills in their named values. FormatText and FormatTextIn both go
 * through TextIn and FillPlaceholders; Text and FormatText first ask ProcessLanguage, so their
 * first use can fix the language for the process. Captions go the other way, from Japanese text to
 * id and then to the displayed text.
 */
#include "texts/text_catalogue.h"

#include "texts/language_choice.h"

namespace kestrune {
namespace {

// The rows of the dialogs' titles and the controls' captions.
constexpr TextId kFirstCaption = TextId::kMainWindowTitle;
// The caption search stops here, so a caption row placed later would not be found.
constexpr TextId kLastCaption = TextId::kCancelButton;

}  // namespace

std::string_view TextIn(TextId id, Language language) {
  const CatalogueRow& row = kCatalogue[static_cast<std::size_t>(id)];
  return language == Language::kEnglish ? row.english : row.japanese;
}

std::string_view Text(TextId id) { return TextIn(id, ProcessLanguage()); }

std::string FillPlaceholders(std::string_view pattern, std::span<const TextValue> values) {
  std::string text;
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t open = pattern.find('{', at);
    const std::size_t close = open == pattern.npos ? open : pattern.find('}', open);
    // No complete placeholder is left: the rest, a lone brace included, is copied after the loop.
    if (close == pattern.npos) break;
    text.append(pattern.substr(at, open - at));
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    bool replaced = false;
    for (const TextValue& value : values) {
      if (value.name == name) {
        text.append(value.value);
        replaced = true;
        break;
      }
    }
    if (!replaced) text.append(pattern.substr(open, close - open + 1));
    // The search goes on in the pattern, not in the inserted value, so a file name that contains
    // "{count}" comes out unchanged.
    at = close + 1;
  }
  if (at < pattern.size()) text.append(pattern.substr(at));
  return text;
}

std::string FormatTextIn(TextId id, Language language, std::initializer_list<TextValue> values) {
  return FillPlaceholders(TextIn(id, language), std::span(values.begin(), values.size()));
}

std::string FormatText(TextId id, std::initializer_list<TextValue> values) {
  return FormatTextIn(id, ProcessLanguage(), values);
}

std::string PlaceholdersOf(std::string_view text) {
  std::string names;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find('{', at);
    if (open == text.npos) break;
    const std::size_t close = text.find('}', open);
    if (close == text.npos) break;
    if (!names.empty()) names += ',';
    names.append(text.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return names;
}

std::optional<TextId> CaptionTextId(std::string_view layout_caption) {
  for (auto id = static_cast<std::size_t>(kFirstCaption);
       id <= static_cast<std::size_t>(kLastCaption); ++id) {
    if (kCatalogue[id].japanese == layout_caption) return static_cast<TextId>(id);
  }
  return std::nullopt;
}

std::string_view DisplayedCaption(std::string_view layout_caption) {
  const std::optional<TextId> id = CaptionTextId(layout_caption);
  // An unknown caption comes back as the caller's own view, valid only as long as its characters.
  return id ? Text(*id) : layout_caption;
}

}  // namespace kestrune
