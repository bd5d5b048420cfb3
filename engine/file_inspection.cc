#include "engine/file_inspection.h"

#include <utility>

#include "engine/date_stamp.h"
#include "engine/header_verdict.h"
#include "engine/psw_format.h"
#include "engine/psw_source.h"
#include "engine/text.h"

namespace kestrune {
namespace {

// Opens the text the way decryption would take it typed: true for the password within its
// deadline and for the master key recorded in the file.
bool Opens(TextOpens opens) {
  return opens == TextOpens::kPassword || opens == TextOpens::kMasterKey;
}

}  // namespace

FileInspection InspectFile(Env& env, const std::string& path, const InspectionKeys& keys) {
  PswSource source = OpenPswSource(env, path, keys.header_key);
  if (!source.ok()) {
    FileInspection report;
    report.path = path;
    // An empty file is one more file shorter than a header.
    report.cause =
        source.fault == SourceFault::kEmpty ? Cause(FileCause::kShorterThanHeader) : source.cause;
    return report;
  }
  source.file.reset();
  return InspectHeader(path, source.header, source.info.size, keys);
}

FileInspection InspectHeader(std::string path, const FileHeader& header, std::int64_t file_size,
                             const InspectionKeys& keys) {
  FileInspection report;
  report.path = std::move(path);
  switch (JudgeHeader(header, file_size)) {
    case HeaderFit::kExact:
      break;
    case HeaderFit::kNotSealedHere:
      report.cause = FileCause::kNotSealedHere;
      return report;
    case HeaderFit::kSizeDiffers:
      report.cause = {FileCause::kSizeNotItsHeaders, Status::Ok(),
                      FormatThousands(ProtectedFileSize(header.original_size)),
                      static_cast<std::uint64_t>(file_size)};
      return report;
  }

  report.original_size = header.original_size;
  if (!HasNoDeadline(header)) {
    const std::string deadline(header.deadline.begin(), header.deadline.end());
    report.days_left = DaysBetween(keys.today, deadline);
    report.deadline = deadline;
  }
  report.master_key_recorded = !FileHeader::FieldText(header.master_key).empty();
  if (!keys.master_key.empty()) {
    report.master_key_opens = Opens(WhatTextOpens(header, keys.master_key, keys.today));
  }
  if (keys.password != nullptr) {
    switch (WhatTextOpens(header, keys.password->view(), keys.today)) {
      case TextOpens::kPassword:
      case TextOpens::kMasterKey:
        report.password_opens = PasswordAnswer::kYes;
        break;
      case TextOpens::kPasswordExpired:
        report.password_opens = PasswordAnswer::kExpired;
        break;
      case TextOpens::kNothing:
        report.password_opens = PasswordAnswer::kWrong;
        break;
    }
  }
  return report;
}

}  // namespace kestrune
