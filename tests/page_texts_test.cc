// The offline page's texts: the JSON object the page reads them from gives back every text of
// its table, in both languages, exactly as the catalogue holds it, once decoded by a JSON reader
// written here from the grammar (RFC 8259), not from the encoder.
#include "web/core/page_texts.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace kestrune {
namespace {

// A strict reader of a flat JSON object of strings: whitespace is not allowed anywhere (the
// encoder writes none), raw control characters are refused, and every escape of RFC 8259 is
// decoded (\uXXXX only below U+0800 and outside the surrogates, as much as this object needs).
class FlatJsonReader {
 public:
  explicit FlatJsonReader(std::string_view json) : json_(json) {}

  std::optional<std::map<std::string, std::string>> Object() {
    std::map<std::string, std::string> members;
    if (!Take('{')) return std::nullopt;
    if (Take('}')) return at_ == json_.size() ? std::optional(members) : std::nullopt;
    do {
      std::optional<std::string> key = String();
      if (!key || !Take(':')) return std::nullopt;
      std::optional<std::string> value = String();
      if (!value || !members.emplace(*key, *value).second) return std::nullopt;  // no duplicate
    } while (Take(','));
    if (!Take('}') || at_ != json_.size()) return std::nullopt;
    return members;
  }

 private:
  bool Take(char c) {
    if (at_ >= json_.size() || json_[at_] != c) return false;
    ++at_;
    return true;
  }

  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string text;
    while (at_ < json_.size()) {
      const char c = json_[at_++];
      if (c == '"') return text;
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        text += c;
        continue;
      }
      if (at_ >= json_.size()) return std::nullopt;
      const char escape = json_[at_++];
      const std::string_view simple = "\"\\/bfnrt";
      const std::string_view meaning = "\"\\/\b\f\n\r\t";
      if (const std::size_t k = simple.find(escape); k != std::string_view::npos) {
        text += meaning[k];
      } else if (escape == 'u' && at_ + 4 <= json_.size()) {
        const unsigned long code = std::stoul(std::string(json_.substr(at_, 4)), nullptr, 16);
        at_ += 4;
        if (code < 0x80) {
          text += static_cast<char>(code);
        } else if (code < 0x800) {
          text += static_cast<char>(0xC0 | (code >> 6));
          text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          return std::nullopt;
        }
      } else {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::string_view json_;
  std::size_t at_ = 0;
};

TEST(PageTextsTest, EveryKeyGivesTheCataloguesTextInBothLanguages) {
  for (const Language language : {Language::kJapanese, Language::kEnglish}) {
    const std::string json = PageTextsJson(language);
    SCOPED_TRACE(json);
    const std::optional<std::map<std::string, std::string>> texts = FlatJsonReader(json).Object();
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->size(), PageTextRows().size());  // every key once
    for (const PageTextRow& row : PageTextRows()) {
      SCOPED_TRACE(row.key);
      ASSERT_TRUE(texts->contains(std::string(row.key)));
      EXPECT_EQ(texts->at(std::string(row.key)), TextIn(row.id, language));
    }
  }
}

TEST(PageTextsTest, TheWindowsWordsAreTheOnesThePageShows) {
  const std::map<std::string, std::string> texts =
      FlatJsonReader(PageTextsJson(Language::kJapanese)).Object().value();
  EXPECT_EQ(texts.at("noMasterKeyNotice"), "★マスタキーの適用なしで暗号化されます★");
  EXPECT_EQ(texts.at("encryptCaption"), "  暗号化パスワード");
  EXPECT_EQ(texts.at("deadlineLabel"), "復号化期限");
  // A text ending in a line break reaches the page with it, written as the escape.
  EXPECT_EQ(texts.at("cannotGeneratePassword"), "パスワードを自動生成できませんでした。\n");
  EXPECT_NE(
      PageTextsJson(Language::kJapanese).find(R"("パスワードを自動生成できませんでした。\n")"),
      std::string::npos);
}

// The page has no master key and no folders: no text of those may reach it, and no row may be
// named twice.
TEST(PageTextsTest, KeysAreUniqueAndNoMasterKeyOrFolderWordsAreShown) {
  std::set<std::string_view> keys;
  for (const PageTextRow& row : PageTextRows()) {
    EXPECT_TRUE(keys.insert(row.key).second) << row.key;
    EXPECT_NE(row.id, TextId::kMasterKeyButton);
    EXPECT_NE(row.id, TextId::kPasswordIsMasterKey);
    EXPECT_NE(row.id, TextId::kBrowseFolder);
  }
}

}  // namespace
}  // namespace kestrune
