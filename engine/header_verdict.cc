#include "engine/header_verdict.h"

#include <algorithm>
#include <limits>

namespace kestrune {
namespace {

// Recorded sizes above this cannot have their .psw size counted in 64 bits.
constexpr std::int64_t kLargestOriginalSize =
    std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(2 * kChunkBytes);

bool DeadlineIsDigits(const FileHeader& header) {
  return std::all_of(header.deadline.begin(), header.deadline.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool HeaderHoldsFile(const FileHeader& header, std::int64_t file_size) {
  return header.original_size > 0 && file_size >= header.original_size;
}

HeaderFit JudgeHeader(const FileHeader& header, std::int64_t file_size) {
  if (header.original_size <= 0 || header.original_size > kLargestOriginalSize ||
      !DeadlineIsDigits(header)) {
    return HeaderFit::kNotSealedHere;
  }
  return file_size == ProtectedFileSize(header.original_size) ? HeaderFit::kExact
                                                              : HeaderFit::kSizeDiffers;
}

bool HasNoDeadline(const FileHeader& header) {
  return std::string_view(header.deadline.data(), header.deadline.size()) == kNoDeadline;
}

bool DeadlinePassed(std::string_view today, const std::array<char, kDeadlineBytes>& deadline) {
  for (std::size_t i = 0; i < kDeadlineBytes; ++i) {
    auto a = static_cast<unsigned char>(i < today.size() ? today[i] : 0);
    auto b = static_cast<unsigned char>(deadline[i]);
    if (a != b) return a > b;
  }
  return false;
}

TextOpens WhatTextOpens(const FileHeader& header, std::string_view typed, std::string_view today) {
  if (typed == FileHeader::FieldText(header.password)) {
    return DeadlinePassed(today, header.deadline) ? TextOpens::kPasswordExpired
                                                  : TextOpens::kPassword;
  }
  const std::string_view master_key = FileHeader::FieldText(header.master_key);
  if (!master_key.empty() && typed == master_key) return TextOpens::kMasterKey;
  return TextOpens::kNothing;
}

}  // namespace kestrune
