#include "web/core/page_texts.h"

#include "texts/json_text.h"

namespace kestrune {

namespace {

// Grouped as the page shows them: its frame, the inputs, the cause of an output the browser did
// not keep, the bars, inspect's table. The refusals, each file's line and the summary come from
// the core's run (web/core/page_run.h).
constexpr PageTextRow kPageTexts[] = {
    {"title", TextId::kMainWindowTitle},
    {"offline", TextId::kPageOfflineLine},

    {"encryptMode", TextId::kEncryptMode},
    {"decryptMode", TextId::kDecryptMode},
    {"browseFiles", TextId::kBrowseFiles},
    {"dropZone", TextId::kPageDropZone},
    {"fileCount", TextId::kFileCountLabel},
    {"encryptCaption", TextId::kEncryptCaption},
    {"decryptCaption", TextId::kDecryptCaption},
    {"autoGenerate", TextId::kAutoGenerate},
    {"cannotGeneratePassword", TextId::kCannotGeneratePassword},
    {"deadlineLabel", TextId::kDeadlineLabel},
    {"noMasterKeyNotice", TextId::kNoMasterKeyNotice},
    {"run", TextId::kRunButton},
    {"inspect", TextId::kPageInspectButton},

    {"outputNotKept", TextId::kPageOutputNotKept},

    {"fileBar", TextId::kFileBarLabel},
    {"allBar", TextId::kAllBarLabel},

    {"sizeHeading", TextId::kSizeHeading},
    {"deadlineHeading", TextId::kDeadlineHeading},
    {"daysLeftHeading", TextId::kDaysLeftHeading},
    {"recordedHeading", TextId::kRecordedHeading},
    {"fileHeading", TextId::kFileHeading},
    {"noPswFileToShow", TextId::kNoPswFileToShow},
};

}  // namespace

std::span<const PageTextRow> PageTextRows() { return kPageTexts; }

std::string PageTextsJson(Language language) {
  std::string json = "{";
  for (const PageTextRow& row : PageTextRows()) {
    if (json.size() > 1) json += ',';
    json += JsonString(row.key);
    json += ':';
    json += JsonString(TextIn(row.id, language));
  }
  json += '}';
  return json;
}

}  // namespace kestrune
