/*
 * Turns an inspection's numbers, flags and optional answers into display strings. CellsOf builds
 * the whole set of cells from one report and leaves a present password answer to
 * PasswordAnswerWord, so a caller that needs only that word gets the same one. The language comes
 * in as an argument; the process's language is not read here.
 */
#include "texts/inspection_cells.h"

#include "engine/date_stamp.h"
#include "engine/text.h"

namespace kestrune {
namespace {

std::string YesOrNo(bool yes, Language language) {
  return std::string(TextIn(yes ? TextId::kYesAnswer : TextId::kNoAnswer, language));
}

}  // namespace

InspectionCells CellsOf(const FileInspection& report, Language language) {
  InspectionCells cells;
  cells.size = FormatThousands(report.original_size);
  cells.deadline = report.deadline ? DashedDateStamp(*report.deadline)
                                   : std::string(TextIn(TextId::kNoneAnswer, language));
  cells.days_left = report.days_left ? std::to_string(*report.days_left) : kNoAnswerCell;
  cells.master_key_recorded = YesOrNo(report.master_key_recorded, language);
  // No value here means that no master key is set, which differs from a key that fails to open the
  // file.
  cells.master_key_opens = report.master_key_opens
                               ? YesOrNo(*report.master_key_opens, language)
                               : std::string(TextIn(TextId::kNotSetAnswer, language));
  cells.password = report.password_opens
                       ? std::string(PasswordAnswerWord(*report.password_opens, language))
                       : kNoAnswerCell;
  return cells;
}

std::string_view PasswordAnswerWord(PasswordAnswer answer, Language language) {
  switch (answer) {
    case PasswordAnswer::kYes:
      return TextIn(TextId::kYesAnswer, language);
    case PasswordAnswer::kWrong:
      return TextIn(TextId::kNotAuthorisedLabel, language);
    case PasswordAnswer::kExpired:
      return TextIn(TextId::kExpiredLabel, language);
  }
  // Reached only by a value outside the enumerators above.
  return kNoAnswerCell;
}

}  // namespace kestrune
