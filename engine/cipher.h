// CipherBuffer and the AES-192 block routines under a key formed from a text, and
// TextKeyCipher, which forms and expands a text key once for many buffers (one file's chunks).
// The engines give identical bytes: the table-driven rounds, everywhere, and AES-NI (128 or
// 256 bits wide) on x86-64 CPUs that have it, chosen at run time. CipherBuffer is stateless and
// thread-safe: the key and schedule live in its frame and are wiped before it returns. A
// TextKeyCipher is used by one thread at a time and wipes its key when destroyed. Key rule:
// docs/psw-format.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrune {

inline constexpr int kCipherEncipher = 1;  // the values of RunMode::kEncrypt / kDecrypt
inline constexpr int kCipherDecipher = 2;
inline constexpr int kAesBlockBytes = 16;
inline constexpr int kAes192Rounds = 12;

using AesKey192 = std::array<std::uint8_t, 24>;
// Room for up to 14 rounds; AES-192 fills the first 52 words.
using KeySchedule = std::array<std::uint32_t, 60>;

// The cipher key of a text key: the text's bytes up to its first zero byte, blank-padded
// (0x20) or cut to 24 bytes; of those only bytes 0-15 enter the key, bytes 16-23 are zero.
AesKey192 FormTextKey(std::string_view key_text);

// Standard AES-192 key expansion (Nk = 6), words loaded big-endian. Returns 12.
int ExpandEncryptKey(KeySchedule& schedule, const AesKey192& key);
// The equivalent inverse cipher's schedule: round keys reversed, InvMixColumns on keys 1-11.
// Returns 12.
int ExpandDecryptKey(KeySchedule& schedule, const AesKey192& key);

// One 16-byte block; `rounds` is 10, 12 or 14 and must match the schedule.
void EncryptBlock(const KeySchedule& schedule, int rounds, const std::uint8_t in[16],
                  std::uint8_t out[16]);
void DecryptBlock(const KeySchedule& schedule, int rounds, const std::uint8_t in[16],
                  std::uint8_t out[16]);

// In-place AES-192-ECB over `length` bytes under the text key. mode 1 enciphers, 2 deciphers,
// any other value changes nothing. A length of 0 or less, or one that is not a multiple of 16,
// leaves the buffer exactly as it was.
void CipherBuffer(int mode, std::uint8_t* buffer, std::int32_t length, std::string_view key_text);

enum class CipherEngine {
  kTable,  // the table-driven rounds: every machine
  kAesNi,  // x86-64 AES instructions, eight blocks in flight
  kVaes,   // the same 256 bits wide (VAES, AVX2): sixteen blocks in flight
};
// The fastest engine this CPU runs.
CipherEngine BestCipherEngine();
bool CipherEngineAvailable(CipherEngine engine);

// One direction under one text key, formed and expanded once. `engine` must be available.
class TextKeyCipher {
 public:
  TextKeyCipher(int mode, std::string_view key_text, CipherEngine engine = BestCipherEngine());
  TextKeyCipher(const TextKeyCipher&) = delete;
  TextKeyCipher& operator=(const TextKeyCipher&) = delete;
  ~TextKeyCipher();

  // In place over `length` bytes, with CipherBuffer's rules: nothing happens for a mode other
  // than 1 or 2, or a length that is 0 or not a multiple of 16.
  void Apply(std::uint8_t* buffer, std::size_t length) const;

  CipherEngine engine() const { return engine_; }

 private:
  int mode_;
  CipherEngine engine_;
  int rounds_ = kAes192Rounds;
  KeySchedule schedule_{};
  // The schedule as AES-NI and VAES take it: round keys in the standard's byte order.
  alignas(16) std::array<std::uint8_t, 16 * 15> round_key_bytes_{};
};

}  // namespace kestrune
