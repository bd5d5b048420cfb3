#include "cli/file_inspection.h"

#include <memory>

#include "cli/date_stamp.h"
#include "engine/header_verdict.h"
#include "engine/psw_format.h"
#include "engine/text.h"

namespace kestrune {
namespace {

struct WipedHeader {
  FileHeader header;
  ~WipedHeader() { SecureWipe(&header, sizeof header); }
};

// Opens the text the way decryption would take it typed: true for the password within its
// deadline and for the master key recorded in the file.
bool Opens(TextOpens opens) {
  return opens == TextOpens::kPassword || opens == TextOpens::kMasterKey;
}

// Reads the first 80 bytes; the cause when they cannot be had.
std::optional<std::string> ReadHeader(SourceFile& file, SealedHeader* sealed) {
  std::size_t filled = 0;
  while (filled < sealed->size()) {
    std::size_t got = 0;
    if (Status status = file.Read(sealed->data() + filled, sealed->size() - filled, &got);
        !status.ok()) {
      return "read error: " + status.reason();
    }
    if (got == 0) return std::string("shorter than a .psw header");
    filled += got;
  }
  return std::nullopt;
}

}  // namespace

FileInspection InspectFile(Env& env, const std::string& path, const InspectionKeys& keys) {
  FileInspection report;
  report.path = path;
  FileInfo info;
  if (Status status = env.StatPath(path, &info); !status.ok()) {
    report.error = "cannot read the file's size: " + status.reason();
    return report;
  }
  if (info.kind != FileInfo::Kind::kRegular) {
    report.error = "not a regular file (a link, folder or device)";
    return report;
  }
  std::unique_ptr<SourceFile> file;
  if (Status status = env.OpenSource(path, &file); !status.ok()) {
    report.error = "cannot open: " + status.reason();
    return report;
  }
  if (Status status = file->Stat(&info); !status.ok()) {
    report.error = "cannot read the file's size: " + status.reason();
    return report;
  }
  if (info.size < static_cast<std::int64_t>(kHeaderBytes)) {
    report.error = "shorter than a .psw header";
    return report;
  }
  SealedHeader sealed{};
  if (std::optional<std::string> cause = ReadHeader(*file, &sealed)) {
    report.error = std::move(*cause);
    return report;
  }
  file.reset();
  const WipedHeader plain{UnsealHeader(sealed, keys.header_key)};
  SecureWipe(sealed.data(), sealed.size());
  const FileHeader& header = plain.header;
  switch (JudgeHeader(header, info.size)) {
    case HeaderFit::kExact:
      break;
    case HeaderFit::kNotSealedHere:
      report.error = "not a .psw file sealed under this installation's header key";
      return report;
    case HeaderFit::kSizeDiffers:
      report.error = "damaged: the file has " + FormatThousands(info.size) +
                     " bytes where its header implies " +
                     FormatThousands(ProtectedFileSize(header.original_size)) +
                     " (cut short or added to)";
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
