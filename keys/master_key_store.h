// The master key store: the machine's master key, kept sealed under the header key in the
// 32-byte file Master.Key in the data folder (byte grammar: docs/master-key-format.md).
// No state of its own: each call reads or writes the file afresh. One caller at a time (the
// front end's thread); the Env need only outlive the call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/file_outcome.h"
#include "keys/data_folder.h"
#include "platform/env.h"
#include "platform/secure_wipe.h"

namespace kestrune {

// The whole file: one record of the key text, a zero byte and zero bytes to the end, sealed.
inline constexpr std::size_t kMasterKeyRecordBytes = 32;
inline constexpr std::size_t kMaxMasterKeyBytes = 30;
inline constexpr char kMasterKeyFileName[] = "Master.Key";

using MasterKeyRecord = std::array<std::uint8_t, kMasterKeyRecordBytes>;

// 1 to kMaxMasterKeyBytes bytes, none of them zero.
bool IsValidMasterKey(std::string_view key);

// The data folder's Master.Key.
std::string MasterKeyPath(const DataFolder& folder);

// The file's 32 bytes for a key: the plain record enciphered in place under the header key.
// Callers check IsValidMasterKey first; bytes past the 30th never enter the record.
MasterKeyRecord SealMasterKeyRecord(std::string_view key, std::string_view header_key);
// The key a file's 32 bytes hold: the deciphered record's bytes before its first zero byte.
// Empty (no key) when the record starts with a zero byte or holds none at all.
SecretText UnsealMasterKeyRecord(const MasterKeyRecord& sealed, std::string_view header_key);

// The stored master key, or empty when there is none: no data folder, no readable Master.Key,
// fewer than 32 bytes in it, or a record without a zero byte. Only the first 32 bytes of the
// file are read. Creates the data folder when it is missing (GetDataFolder).
SecretText LoadMasterKey(Env& env, std::string_view header_key);

// The stored master key as LoadMasterKey finds it, but never creating anything: without a data
// folder there is no master key. For commands that only look.
SecretText ReadMasterKey(Env& env, std::string_view header_key);

// Replaces Master.Key with the sealed record of `key`, creating the data folder when missing.
// The file is written whole or not at all: on failure the earlier Master.Key is as it was and no
// temporary file stays behind; the Status names the file and the cause. A key that is not
// IsValidMasterKey is refused before anything is touched.
struct [[nodiscard]] MasterKeySaved {
  Status status;  // ok, or the failure naming the file and its cause
  // The output writer's cause when writing the file failed (kNone otherwise): the front end
  // says the writer's lines for it (texts/cause_wording.h) before its own message.
  Cause writer;

  bool ok() const { return status.ok(); }
};
MasterKeySaved SaveMasterKey(Env& env, std::string_view header_key, const SecretText& key);

}  // namespace kestrune
