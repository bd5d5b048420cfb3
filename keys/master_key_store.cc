/*
 * Carries the master key between memory and its sealed file. Saving checks the key, finds the data
 * folder, seals a zero-padded record and hands it to the durable writer. Loading goes the other
 * way: the record is read whole, deciphered, and cut at its first zero byte. Sealing and unsealing
 * need the same header key. The two loading functions differ only in how they find the folder. A
 * read that fails yields an empty key, while a save that fails yields a status naming the file.
 */
#include "keys/master_key_store.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/cipher.h"
#include "engine/small_file_write.h"
#include "platform/path_syntax.h"

namespace kestrune {
namespace {

Status SaveError(const std::string& path, Status::Code code, const std::string& cause) {
  return Status::Error(code, "cannot save " + path + ": " + cause);
}

// The key the first 32 bytes of the file at `path` hold; empty when it cannot be read whole.
SecretText ReadMasterKeyFile(Env& env, const std::string& path, std::string_view header_key) {
  std::unique_ptr<SourceFile> file;
  if (!env.OpenSource(path, &file).ok()) return {};
  MasterKeyRecord sealed{};
  std::size_t filled = 0;
  // One Read may give fewer bytes than asked, say 20 and then 12, so the loop goes on until the
  // record is full. A read of 0 bytes is the end of the file: a 31-byte file gives no key instead
  // of a partly filled record being deciphered.
  while (filled < sealed.size()) {
    std::size_t got = 0;
    if (!file->Read(sealed.data() + filled, sealed.size() - filled, &got).ok() || got == 0) {
      return {};
    }
    filled += got;
  }
  return UnsealMasterKeyRecord(sealed, header_key);
}

}  // namespace

bool IsValidMasterKey(std::string_view key) {
  // A zero byte inside the key would end it early on unsealing: "ab", zero, "cd" would come back
  // as "ab".
  return !key.empty() && key.size() <= kMaxMasterKeyBytes &&
         key.find('\0') == std::string_view::npos;
}

std::string MasterKeyPath(const DataFolder& folder) {
  return JoinPath(folder.path, kMasterKeyFileName);
}

MasterKeyRecord SealMasterKeyRecord(std::string_view key, std::string_view header_key) {
  // The zero fill supplies the terminator and the padding: a 5-byte key leaves bytes 5 to 31 zero,
  // and a 30-byte key still leaves two.
  MasterKeyRecord record{};
  std::copy_n(key.begin(), std::min(key.size(), kMaxMasterKeyBytes), record.begin());
  CipherBuffer(kCipherEncipher, record.data(), kMasterKeyRecordBytes, header_key);
  return record;
}

SecretText UnsealMasterKeyRecord(const MasterKeyRecord& sealed, std::string_view header_key) {
  MasterKeyRecord plain = sealed;
  CipherBuffer(kCipherDecipher, plain.data(), kMasterKeyRecordBytes, header_key);
  SecretText key;
  auto zero = std::find(plain.begin(), plain.end(), 0);
  // A record without a zero byte (damaged, or sealed under another header key) holds no text.
  if (zero != plain.end()) {
    key = SecretText(std::string_view(reinterpret_cast<const char*>(plain.data()),
                                      static_cast<std::size_t>(zero - plain.begin())));
  }
  // The deciphered copy still holds the key in plain bytes, so it is wiped once the text has been
  // taken from it, whether or not a zero byte was found.
  SecureWipe(plain.data(), plain.size());
  return key;
}

SecretText LoadMasterKey(Env& env, std::string_view header_key) {
  std::optional<DataFolder> folder = GetDataFolder(env);
  return folder ? ReadMasterKeyFile(env, MasterKeyPath(*folder), header_key) : SecretText();
}

SecretText ReadMasterKey(Env& env, std::string_view header_key) {
  std::optional<DataFolder> folder = LocateDataFolder(env);
  return folder ? ReadMasterKeyFile(env, MasterKeyPath(*folder), header_key) : SecretText();
}

MasterKeySaved SaveMasterKey(Env& env, std::string_view header_key, const SecretText& key) {
  if (!IsValidMasterKey(key.view())) {
    return {Status::Error(Status::Code::kOther, "a master key is 1 to " +
                                                    std::to_string(kMaxMasterKeyBytes) +
                                                    " bytes long and holds no zero byte"),
            {}};
  }
  Status created;
  std::optional<DataFolder> folder = GetDataFolder(env, &created);
  if (!folder) {
    return {Status::Error(Status::Code::kNotFound,
                          std::string("cannot save ") + kMasterKeyFileName +
                              ": no data folder (neither ProgramData, XDG_DATA_HOME nor HOME "
                              "holds an absolute path)"),
            {}};
  }
  const std::string path = MasterKeyPath(*folder);
  // The writer would make missing folders itself, with its own permissions: stop here instead.
  if (!created.ok()) return {SaveError(path, created.code(), created.reason()), {}};

  const MasterKeyRecord sealed = SealMasterKeyRecord(key.view(), header_key);
  if (Cause written = WriteSmallFileDurably(env, path, sealed, folder->key_file_permissions);
      !written.ok()) {
    // Derived before the return moves `written` into the result.
    const Status failure = StatusOfWriteFailure(written);
    return {SaveError(path, failure.code(), failure.reason()), std::move(written)};
  }
  return {};
}

}  // namespace kestrune
