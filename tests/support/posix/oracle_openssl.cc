// The oracle's AES-192-ECB and MD5 on Linux: OpenSSL's EVP interface.
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "tests/support/cipher_oracle.h"

namespace kestrune::testing {

Bytes OracleAesEcb(bool encrypt, const Bytes& key, const Bytes& data) {
  // Without padding ECB works on whole 16-byte blocks only, and AES-192 takes a key of 24 bytes
  // (192 bits).
  if (data.size() % 16 != 0 || key.size() != 24) throw std::invalid_argument("bad sizes");
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                          EVP_CIPHER_CTX_free);
  // One spare block, since EVP asks for room beyond the input size: 32 bytes of data get a 48-byte
  // buffer.
  Bytes out(data.size() + 16);
  int length = 0;
  int final_length = 0;
  // Padding is switched off after the init and before any data, so the output is as long as the
  // input and decryption does not strip or check a last block.
  if (EVP_CipherInit_ex(context.get(), EVP_aes_192_ecb(), nullptr, key.data(), nullptr,
                        encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
      EVP_CipherUpdate(context.get(), out.data(), &length, data.data(),
                       static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), out.data() + length, &final_length) != 1) {
    throw std::runtime_error("OpenSSL cipher failed");
  }
  // Cuts the spare block off again, leaving the bytes really written.
  out.resize(static_cast<std::size_t>(length + final_length));
  return out;
}

Bytes OracleMd5(std::string_view bytes) {
  Bytes digest(16);
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 ||
      size != digest.size()) {
    throw std::runtime_error("OpenSSL MD5 failed");
  }
  return digest;
}

}  // namespace kestrune::testing
