/*
 * Unseals and makes whole files in two sealed parts: an 80-byte header under the header key, then
 * the content under the password the header carries. Decoding must open the header first, since
 * the content's size and key come from it, and it checks the file's length against that size
 * before it deciphers the rest. Encoding builds the same layout from the other side.
 */
#include "tests/support/cipher_oracle.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace kestrune::testing {

Bytes OracleKey(std::string_view key_text) {
  // The text ends at its first zero byte: "ab" gives 0x61, 0x62, fourteen blanks and eight zero
  // bytes.
  key_text = key_text.substr(0, key_text.find('\0'));
  Bytes key(24, 0);
  for (std::size_t i = 0; i < 16; ++i) {
    key[i] = i < key_text.size() ? static_cast<std::uint8_t>(key_text[i]) : 0x20;
  }
  return key;
}

Bytes OracleCipher(bool encrypt, std::string_view key_text, const Bytes& data) {
  return OracleAesEcb(encrypt, OracleKey(key_text), data);
}

namespace {

// A field that fills all 32 bytes has no zero byte to end it, so the search stops there.
std::string FieldText(const Bytes& raw, std::size_t offset) {
  const char* start = reinterpret_cast<const char*>(raw.data() + offset);
  return std::string(start, ::strnlen(start, 32));
}

}  // namespace

OracleHeader OracleUnsealHeader(const Bytes& file, std::string_view header_key) {
  if (file.size() < 80) throw std::runtime_error("shorter than a header");
  OracleHeader header;
  header.raw = OracleCipher(false, header_key, Bytes(file.begin(), file.begin() + 80));
  std::uint64_t size = 0;
  // Little-endian, read from the top byte down: 2C 01 and six zero bytes give 300.
  for (int i = 7; i >= 0; --i) size = (size << 8) | header.raw[static_cast<std::size_t>(i)];
  header.original_size = static_cast<std::int64_t>(size);
  header.deadline.assign(reinterpret_cast<const char*>(header.raw.data() + 8), 8);
  header.password = FieldText(header.raw, 16);
  header.master_key = FieldText(header.raw, 48);
  return header;
}

Bytes OracleDecodeFile(const Bytes& file, std::string_view header_key) {
  OracleHeader header = OracleUnsealHeader(file, header_key);
  auto size = static_cast<std::size_t>(header.original_size);
  std::size_t chunks = size / 256;
  std::size_t remainder = size % 256;
  // A partial last chunk gains 1 to 16 bytes of padding: 300 bytes leave 44, sealed as 48, and a
  // remainder of 32 also takes 48. The file of 300 is 80 + 256 + 48 = 384 bytes.
  std::size_t tail = remainder == 0 ? 0 : (remainder / 16 + 1) * 16;
  if (file.size() != 80 + chunks * 256 + tail) throw std::runtime_error("layout mismatch");
  Bytes plain = OracleCipher(false, header.password, Bytes(file.begin() + 80, file.end()));
  plain.resize(size);
  return plain;
}

Bytes OracleEncodeFile(const Bytes& plain, std::string_view header_key, std::string_view password,
                       std::string_view master_key, std::string_view deadline) {
  Bytes raw(80, 0);
  auto size = static_cast<std::uint64_t>(plain.size());
  for (int i = 0; i < 8; ++i)
    raw[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  std::copy_n(deadline.begin(), 8, raw.begin() + 8);
  // Each of the two texts may have at most 32 bytes, or it would run past its field.
  std::copy(password.begin(), password.end(), raw.begin() + 16);
  std::copy(master_key.begin(), master_key.end(), raw.begin() + 48);
  Bytes file = OracleCipher(true, header_key, raw);
  Bytes body = plain;
  std::size_t remainder = plain.size() % 256;
  if (remainder != 0) body.resize(plain.size() - remainder + (remainder / 16 + 1) * 16, 0);
  Bytes sealed_body = OracleCipher(true, password, body);
  file.insert(file.end(), sealed_body.begin(), sealed_body.end());
  return file;
}

}  // namespace kestrune::testing
