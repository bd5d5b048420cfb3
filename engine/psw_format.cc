/*
 * Builds and reads the fixed-size header of a protected file, and works out the sizes and names
 * that go with it. MakeFileHeader fills a plain FileHeader, SealHeader lays its fields out at
 * fixed offsets and enciphers the whole block, and UnsealHeader undoes both steps with the same
 * key.
 */
#include "engine/psw_format.h"

#include <algorithm>
#include <cstring>

#include "engine/cipher.h"
#include "engine/text.h"
#include "platform/secure_wipe.h"

namespace kestrune {
namespace {

// Zeroing the whole field first lets FieldText find where shorter text ends; text beyond
// kMaxFieldTextBytes is cut.
void CopyText(std::string_view text, TextField& field) {
  field.fill(0);
  std::copy_n(text.begin(), std::min(text.size(), kMaxFieldTextBytes), field.begin());
}

}  // namespace

std::string_view FileHeader::FieldText(const TextField& field) {
  const auto* bytes = reinterpret_cast<const char*>(field.data());
  return std::string_view(bytes, ::strnlen(bytes, field.size()));
}

// Text that passes comes back unchanged from FieldText: CopyText would cut longer text, and an
// embedded zero byte would end it early.
bool FitsTextField(std::string_view text) {
  return text.size() <= kMaxFieldTextBytes && text.find('\0') == std::string_view::npos;
}

FileHeader MakeFileHeader(std::int64_t original_size, std::string_view deadline,
                          std::string_view password, std::string_view master_key) {
  FileHeader header;
  header.original_size = original_size;
  std::copy_n(deadline.begin(), std::min(deadline.size(), kDeadlineBytes), header.deadline.begin());
  CopyText(password, header.password);
  CopyText(master_key, header.master_key);
  return header;
}

SealedHeader SealHeader(const FileHeader& header, std::string_view header_key) {
  SealedHeader sealed{};
  auto size = static_cast<std::uint64_t>(header.original_size);
  for (std::size_t i = 0; i < 8; ++i) {
    // Least significant byte first on every machine: 258 is stored as 02 01 and six zero bytes.
    sealed[kSizeOffset + i] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  std::copy(header.deadline.begin(), header.deadline.end(), sealed.begin() + kDeadlineOffset);
  std::copy(header.password.begin(), header.password.end(), sealed.begin() + kPasswordOffset);
  std::copy(header.master_key.begin(), header.master_key.end(), sealed.begin() + kMasterKeyOffset);
  CipherBuffer(kCipherEncipher, sealed.data(), static_cast<std::int32_t>(sealed.size()),
               header_key);
  return sealed;
}

FileHeader UnsealHeader(const SealedHeader& sealed, std::string_view header_key) {
  SealedHeader plain = sealed;
  CipherBuffer(kCipherDecipher, plain.data(), static_cast<std::int32_t>(plain.size()), header_key);
  FileHeader header;
  std::uint64_t size = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    size |= static_cast<std::uint64_t>(plain[kSizeOffset + i]) << (8 * i);
  }
  header.original_size = static_cast<std::int64_t>(size);
  std::copy_n(plain.begin() + kDeadlineOffset, kDeadlineBytes, header.deadline.begin());
  std::copy_n(plain.begin() + kPasswordOffset, kTextFieldBytes, header.password.begin());
  std::copy_n(plain.begin() + kMasterKeyOffset, kTextFieldBytes, header.master_key.begin());
  // This copy holds the deciphered password and master key.
  SecureWipe(plain.data(), plain.size());
  return header;
}

// A remainder that already fills its blocks still gains a whole one: 15 gives 16, but 16 gives 32.
std::size_t TailBytes(std::size_t remainder) {
  return remainder == 0 ? 0 : (remainder / kAesBlockBytes + 1) * kAesBlockBytes;
}

// Full chunks keep their size and only a partial last chunk grows, so an exact multiple of
// kChunkBytes adds just the header.
std::int64_t ProtectedFileSize(std::int64_t original_size) {
  auto chunks = original_size / static_cast<std::int64_t>(kChunkBytes);
  auto remainder = static_cast<std::size_t>(original_size % static_cast<std::int64_t>(kChunkBytes));
  return static_cast<std::int64_t>(kHeaderBytes) + chunks * static_cast<std::int64_t>(kChunkBytes) +
         static_cast<std::int64_t>(TailBytes(remainder));
}

bool IsProtectedPath(std::string_view path) {
  constexpr std::string_view kSuffix = kProtectedSuffix;
  // At least one character must come before the suffix, so the bare suffix does not count.
  if (path.size() < kSuffix.size() + 1) return false;
  std::string_view tail = path.substr(path.size() - kSuffix.size());
  return std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

std::string ProtectedPathFor(std::string_view plain_path) {
  return std::string(plain_path) + kProtectedSuffix;
}

std::string RestoredPathFor(std::string_view protected_path) {
  // Cuts at the last dot whatever follows it: "a.txt.psw" gives "a.txt", and a path without a dot
  // comes back whole.
  std::size_t dot = FindLastChar(protected_path, '.', kPathCodePage);
  return std::string(dot == kNoPosition ? protected_path : protected_path.substr(0, dot));
}

}  // namespace kestrune
