// The oracle's AES-192-ECB and MD5 on Windows: the system's own through BCrypt.
#include <windows.h>
// bcrypt.h needs the types windows.h defines.
#include <bcrypt.h>

#include <stdexcept>

#include "tests/support/cipher_oracle.h"

namespace kestrune::testing {
namespace {

void Check(NTSTATUS status, const char* what) {
  if (!BCRYPT_SUCCESS(status)) throw std::runtime_error(std::string("BCrypt failed: ") + what);
}

}  // namespace

Bytes OracleAesEcb(bool encrypt, const Bytes& key, const Bytes& data) {
  // No padding is requested below, so the data must be whole 16-byte blocks; 24 bytes is the
  // AES-192 key size.
  if (data.size() % 16 != 0 || key.size() != 24) throw std::invalid_argument("bad sizes");
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  // A failure can throw at once here, as there is no handle to release yet.
  Check(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0), "open");
  BCRYPT_KEY_HANDLE key_handle = nullptr;
  Bytes out(data.size());
  // From here on failures are carried in status instead of thrown, so that both handles are
  // released before the final Check.
  NTSTATUS status =
      BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE,
                        reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_ECB)),
                        sizeof(BCRYPT_CHAIN_MODE_ECB), 0);
  if (BCRYPT_SUCCESS(status)) {
    status = BCryptGenerateSymmetricKey(algorithm, &key_handle, nullptr, 0,
                                        const_cast<PUCHAR>(key.data()),
                                        static_cast<ULONG>(key.size()), 0);
  }
  ULONG length = 0;
  // Empty data skips the cipher call: length stays 0, which matches data.size(), and an empty
  // result is returned.
  if (BCRYPT_SUCCESS(status) && !data.empty()) {
    auto* input = const_cast<PUCHAR>(data.data());
    const auto size = static_cast<ULONG>(data.size());
    // ECB takes no initialization vector, hence the null and 0. Without padding the output is as
    // long as the input, so size serves for both buffers.
    status = encrypt ? BCryptEncrypt(key_handle, input, size, nullptr, nullptr, 0, out.data(), size,
                                     &length, 0)
                     : BCryptDecrypt(key_handle, input, size, nullptr, nullptr, 0, out.data(), size,
                                     &length, 0);
  }
  // The key goes before the provider it was made from; it is still null if an earlier step failed.
  if (key_handle != nullptr) BCryptDestroyKey(key_handle);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  Check(status, encrypt ? "encrypt" : "decrypt");
  if (length != data.size()) throw std::runtime_error("BCrypt gave a short result");
  return out;
}

Bytes OracleMd5(std::string_view bytes) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  Check(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0), "open MD5");
  // An MD5 digest is 16 bytes long, and BCryptHash is given exactly that much room.
  Bytes digest(16);
  // The null and 0 are the secret, which only a keyed hash would use.
  const NTSTATUS status = BCryptHash(
      algorithm, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
      static_cast<ULONG>(bytes.size()), digest.data(), static_cast<ULONG>(digest.size()));
  BCryptCloseAlgorithmProvider(algorithm, 0);
  Check(status, "MD5");
  return digest;
}

}  // namespace kestrune::testing
