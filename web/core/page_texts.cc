#include "web/core/page_texts.h"

#include "texts/json_text.h"

namespace kestrune {

namespace {

// Grouped as the page shows them: its frame, the inputs, the refusals before a run (in the
// window's order), each file's line, the summary, the bars, inspect's table.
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

    {"noFilesToEncrypt", TextId::kNoFilesToEncrypt},
    {"noFilesToDecrypt", TextId::kNoFilesToDecrypt},
    {"noEncryptPassword", TextId::kNoEncryptPassword},
    {"noDecryptPassword", TextId::kNoDecryptPassword},
    {"encryptPasswordUnusable", TextId::kEncryptPasswordUnusable},
    {"decryptPasswordUnusable", TextId::kDecryptPasswordUnusable},
    {"encryptPasswordTooLong", TextId::kEncryptPasswordTooLong},
    {"decryptPasswordTooLong", TextId::kDecryptPasswordTooLong},
    {"passwordZeroByte", TextId::kPasswordZeroByte},
    {"deadlineBeforeToday", TextId::kDeadlineBeforeToday},

    {"outcomeProcessed", TextId::kOutcomeProcessed},
    {"outcomePassedOver", TextId::kOutcomePassedOver},
    {"outcomeNotProtected", TextId::kOutcomeNotProtected},
    {"outcomeNotAuthorised", TextId::kOutcomeNotAuthorised},
    {"outcomeExpired", TextId::kOutcomeExpired},
    {"outcomeReadError", TextId::kOutcomeReadError},
    {"outcomeWriteError", TextId::kOutcomeWriteError},
    {"outputNotKept", TextId::kPageOutputNotKept},
    {"skippedAlreadyPsw", TextId::kSkippedAlreadyPsw},
    {"skippedNotPsw", TextId::kSkippedNotPsw},
    {"savedAs", TextId::kPageSavedAs},

    {"encryptionFinished", TextId::kEncryptionFinished},
    {"decryptionFinished", TextId::kDecryptionFinished},
    {"summaryCountLine", TextId::kSummaryCountLine},
    {"processedLabel", TextId::kProcessedLabel},
    {"notAuthorisedLabel", TextId::kNotAuthorisedLabel},
    {"expiredLabel", TextId::kExpiredLabel},
    {"readErrorLabel", TextId::kReadErrorLabel},
    {"writeErrorLabel", TextId::kWriteErrorLabel},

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
