// An independent reading of .psw files through another AES-192-ECB than ours (OpenSSL's on
// Linux, the system's own BCrypt on Windows), and an independent MD5, for tests only: it shares no
// code with the product's cipher or format, only the documented byte layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"

namespace kestrune::testing {

// The 24-byte AES key of a text key: first 16 bytes of the text blank-padded, 8 zero bytes.
Bytes OracleKey(std::string_view key_text);
// The independent AES-192-ECB without padding under a raw 24-byte key; `data` is whole blocks.
Bytes OracleAesEcb(bool encrypt, const Bytes& key, const Bytes& data);
// The independent MD5 of `bytes` (16 bytes).
Bytes OracleMd5(std::string_view bytes);
// The same under the key of a text key.
Bytes OracleCipher(bool encrypt, std::string_view key_text, const Bytes& data);

struct OracleHeader {
  std::int64_t original_size = 0;
  std::string deadline;
  std::string password;    // up to the first zero byte
  std::string master_key;  // up to the first zero byte
  Bytes raw;               // the 80 unsealed bytes
};

OracleHeader OracleUnsealHeader(const Bytes& file, std::string_view header_key);
// The plain content of a .psw file, read as the format says; throws on a layout mismatch.
Bytes OracleDecodeFile(const Bytes& file, std::string_view header_key);
// A .psw file made from `plain` as the format says.
Bytes OracleEncodeFile(const Bytes& plain, std::string_view header_key, std::string_view password,
                       std::string_view master_key, std::string_view deadline);

}  // namespace kestrune::testing
