// What an unsealed .psw header says about its file, and what a typed text opens in it: the one
// judgement decryption and inspection share, so the two never disagree. Pure functions on
// values the caller owns; safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/psw_format.h"

namespace kestrune {

// Decryption's gate: the header records a positive size that a file of `file_size` bytes can
// hold. Anything else is taken for a header that did not open (another header key, or not a
// .psw file); a body cut short or grown behind a header that opened is met while it is read.
bool HeaderHoldsFile(const FileHeader& header, std::int64_t file_size);

enum class HeaderFit {
  kExact,          // the header opened and the file is exactly the size it implies
  kNotSealedHere,  // it did not open: another header key, or not a .psw file at all
  kSizeDiffers,    // it opened, but the file is not the size it implies (cut short or grown)
};

// The fuller judgement, for reports that read only the header: a header opened when it records
// a positive size (small enough for its .psw size to be counted) and eight digits as its
// deadline; the file must then be exactly ProtectedFileSize(original size) bytes.
HeaderFit JudgeHeader(const FileHeader& header, std::int64_t file_size);

// True when the deadline field is kNoDeadline.
bool HasNoDeadline(const FileHeader& header);

// Today (YYYYMMDD) after the deadline, comparing the eight bytes as unsigned values from the
// first: on the deadline day itself the password still opens the file.
bool DeadlinePassed(std::string_view today, const std::array<char, kDeadlineBytes>& deadline);

enum class TextOpens {
  kPassword,         // the file's password, within its deadline
  kPasswordExpired,  // the file's password, but today is past its deadline
  kMasterKey,        // the master key recorded in the file (no deadline applies)
  kNothing,          // neither
};

// What a typed text opens, compared byte for byte with the header's texts: the file's password
// first (bound by the deadline), then a master key recorded in the file. Either way the body is
// deciphered under the header's password.
TextOpens WhatTextOpens(const FileHeader& header, std::string_view typed, std::string_view today);

}  // namespace kestrune
