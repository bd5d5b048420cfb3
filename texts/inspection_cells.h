// How an inspected file's answers read in words, cell by cell: the command line's inspect
// table and the offline page show the same words (from the text catalogue). Pure functions on
// a FileInspection the caller owns; safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "engine/file_inspection.h"
#include "texts/text_catalogue.h"

namespace kestrune {

// The word for a cell that has no answer.
inline constexpr char kNoAnswerCell[] = "-";

// The answers of a file whose header was read (not failed()).
struct InspectionCells {
  std::string size;                 // "1,234"
  std::string deadline;             // "2027-01-31", or the word for none
  std::string days_left;            // "12", or kNoAnswerCell
  std::string master_key_recorded;  // yes or no
  std::string master_key_opens;     // yes, no, or the word for not set
  std::string password;             // yes, not authorised, expired, or kNoAnswerCell
};

InspectionCells CellsOf(const FileInspection& report, Language language);

// The word for a password's answer: yes, or the summary's words for not authorised and expired.
std::string_view PasswordAnswerWord(PasswordAnswer answer, Language language);

}  // namespace kestrune
