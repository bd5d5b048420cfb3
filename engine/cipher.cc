#include "engine/cipher.h"

#include <cstddef>
#include <utility>

#include "engine/aes_ni.h"
#include "engine/aes_tables.h"
#include "platform/secure_wipe.h"

#if defined(KESTRUNE_AES_NI)
#include <cpuid.h>
#endif

// The round helpers must be inlined for the rounds to come out unrolled; GCC's size heuristics
// otherwise keep them as calls at -O2.
#if defined(__GNUC__) || defined(__clang__)
#define KESTRUNE_AES_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define KESTRUNE_AES_INLINE __forceinline
#else
#define KESTRUNE_AES_INLINE inline
#endif

namespace kestrune {
namespace {

using aes_internal::kInvSbox;
using aes_internal::kRcon;
using aes_internal::kSbox;
using aes_internal::kTd0;
using aes_internal::kTd1;
using aes_internal::kTd2;
using aes_internal::kTd3;
using aes_internal::kTe0;
using aes_internal::kTe1;
using aes_internal::kTe2;
using aes_internal::kTe3;

constexpr int kKeyBytes = 24;
constexpr int kKeyWords = kKeyBytes / 4;                 // Nk
constexpr int kScheduleWords = 4 * (kAes192Rounds + 1);  // 52
constexpr int kTextKeyBytes = 16;                        // bytes of the text that count
constexpr std::uint8_t kPadByte = 0x20;

KESTRUNE_AES_INLINE std::uint32_t Load32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

KESTRUNE_AES_INLINE void Store32(std::uint8_t* p, std::uint32_t w) {
  p[0] = static_cast<std::uint8_t>(w >> 24);
  p[1] = static_cast<std::uint8_t>(w >> 16);
  p[2] = static_cast<std::uint8_t>(w >> 8);
  p[3] = static_cast<std::uint8_t>(w);
}

KESTRUNE_AES_INLINE std::uint32_t Byte(std::uint32_t w, int shift) { return (w >> shift) & 0xff; }

// The cipher state: four big-endian columns.
struct State {
  std::uint32_t c0, c1, c2, c3;
};

KESTRUNE_AES_INLINE State LoadState(const std::uint8_t in[16], const std::uint32_t* rk) {
  return {Load32(in) ^ rk[0], Load32(in + 4) ^ rk[1], Load32(in + 8) ^ rk[2],
          Load32(in + 12) ^ rk[3]};
}

KESTRUNE_AES_INLINE void StoreState(const State& s, std::uint8_t out[16]) {
  Store32(out, s.c0);
  Store32(out + 4, s.c1);
  Store32(out + 8, s.c2);
  Store32(out + 12, s.c3);
}

// SubBytes, ShiftRows, MixColumns and AddRoundKey in one step. Row r of output column c comes
// from input column c + r (ShiftRows moves row r left by r).
KESTRUNE_AES_INLINE State EncryptRound(const State& s, const std::uint32_t* rk) {
  return {
      kTe0[Byte(s.c0, 24)] ^ kTe1[Byte(s.c1, 16)] ^ kTe2[Byte(s.c2, 8)] ^ kTe3[Byte(s.c3, 0)] ^
          rk[0],
      kTe0[Byte(s.c1, 24)] ^ kTe1[Byte(s.c2, 16)] ^ kTe2[Byte(s.c3, 8)] ^ kTe3[Byte(s.c0, 0)] ^
          rk[1],
      kTe0[Byte(s.c2, 24)] ^ kTe1[Byte(s.c3, 16)] ^ kTe2[Byte(s.c0, 8)] ^ kTe3[Byte(s.c1, 0)] ^
          rk[2],
      kTe0[Byte(s.c3, 24)] ^ kTe1[Byte(s.c0, 16)] ^ kTe2[Byte(s.c1, 8)] ^ kTe3[Byte(s.c2, 0)] ^
          rk[3],
  };
}

KESTRUNE_AES_INLINE std::uint32_t SubShiftColumn(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                                 std::uint32_t d, std::uint32_t round_key) {
  return ((std::uint32_t{kSbox[Byte(a, 24)]} << 24) | (std::uint32_t{kSbox[Byte(b, 16)]} << 16) |
          (std::uint32_t{kSbox[Byte(c, 8)]} << 8) | std::uint32_t{kSbox[Byte(d, 0)]}) ^
         round_key;
}

// The last round has no MixColumns.
KESTRUNE_AES_INLINE State EncryptFinalRound(const State& s, const std::uint32_t* rk) {
  return {
      SubShiftColumn(s.c0, s.c1, s.c2, s.c3, rk[0]), SubShiftColumn(s.c1, s.c2, s.c3, s.c0, rk[1]),
      SubShiftColumn(s.c2, s.c3, s.c0, s.c1, rk[2]), SubShiftColumn(s.c3, s.c0, s.c1, s.c2, rk[3])};
}

// InvSubBytes, InvShiftRows, InvMixColumns and AddRoundKey (equivalent inverse cipher order).
// Row r of output column c comes from input column c - r.
KESTRUNE_AES_INLINE State DecryptRound(const State& s, const std::uint32_t* rk) {
  return {
      kTd0[Byte(s.c0, 24)] ^ kTd1[Byte(s.c3, 16)] ^ kTd2[Byte(s.c2, 8)] ^ kTd3[Byte(s.c1, 0)] ^
          rk[0],
      kTd0[Byte(s.c1, 24)] ^ kTd1[Byte(s.c0, 16)] ^ kTd2[Byte(s.c3, 8)] ^ kTd3[Byte(s.c2, 0)] ^
          rk[1],
      kTd0[Byte(s.c2, 24)] ^ kTd1[Byte(s.c1, 16)] ^ kTd2[Byte(s.c0, 8)] ^ kTd3[Byte(s.c3, 0)] ^
          rk[2],
      kTd0[Byte(s.c3, 24)] ^ kTd1[Byte(s.c2, 16)] ^ kTd2[Byte(s.c1, 8)] ^ kTd3[Byte(s.c0, 0)] ^
          rk[3],
  };
}

KESTRUNE_AES_INLINE std::uint32_t InvSubShiftColumn(std::uint32_t a, std::uint32_t b,
                                                    std::uint32_t c, std::uint32_t d,
                                                    std::uint32_t round_key) {
  return ((std::uint32_t{kInvSbox[Byte(a, 24)]} << 24) |
          (std::uint32_t{kInvSbox[Byte(b, 16)]} << 16) |
          (std::uint32_t{kInvSbox[Byte(c, 8)]} << 8) | std::uint32_t{kInvSbox[Byte(d, 0)]}) ^
         round_key;
}

KESTRUNE_AES_INLINE State DecryptFinalRound(const State& s, const std::uint32_t* rk) {
  return {InvSubShiftColumn(s.c0, s.c3, s.c2, s.c1, rk[0]),
          InvSubShiftColumn(s.c1, s.c0, s.c3, s.c2, rk[1]),
          InvSubShiftColumn(s.c2, s.c1, s.c0, s.c3, rk[2]),
          InvSubShiftColumn(s.c3, s.c2, s.c1, s.c0, rk[3])};
}

inline std::uint32_t SubWord(std::uint32_t w) {
  return (std::uint32_t{kSbox[Byte(w, 24)]} << 24) | (std::uint32_t{kSbox[Byte(w, 16)]} << 16) |
         (std::uint32_t{kSbox[Byte(w, 8)]} << 8) | std::uint32_t{kSbox[Byte(w, 0)]};
}

inline std::uint32_t RotWord(std::uint32_t w) { return (w << 8) | (w >> 24); }

// InvMixColumns of one round-key column: kTdN[kSbox[b]] is InvMixColumns of b at row N.
inline std::uint32_t InvMixColumn(std::uint32_t w) {
  return kTd0[kSbox[Byte(w, 24)]] ^ kTd1[kSbox[Byte(w, 16)]] ^ kTd2[kSbox[Byte(w, 8)]] ^
         kTd3[kSbox[Byte(w, 0)]];
}

}  // namespace

AesKey192 FormTextKey(std::string_view key_text) {
  // The text ends at its first zero byte. It is blank-padded (or cut) to 24 bytes, but only
  // the first 16 of those enter the key; key bytes 16-23 stay zero.
  const std::size_t end = key_text.find('\0');
  const std::size_t text_length = end == std::string_view::npos ? key_text.size() : end;
  AesKey192 key{};
  for (std::size_t i = 0; i < kTextKeyBytes; ++i) {
    key[i] = i < text_length ? static_cast<std::uint8_t>(key_text[i]) : kPadByte;
  }
  return key;
}

int ExpandEncryptKey(KeySchedule& schedule, const AesKey192& key) {
  std::uint32_t* w = schedule.data();
  for (int i = 0; i < kKeyWords; ++i) w[i] = Load32(key.data() + 4 * i);
  for (int i = kKeyWords; i < kScheduleWords; ++i) {
    std::uint32_t temp = w[i - 1];
    if (i % kKeyWords == 0) {
      temp = SubWord(RotWord(temp)) ^ (std::uint32_t{kRcon[i / kKeyWords - 1]} << 24);
    }
    w[i] = w[i - kKeyWords] ^ temp;
  }
  for (std::size_t i = kScheduleWords; i < schedule.size(); ++i) w[i] = 0;
  return kAes192Rounds;
}

int ExpandDecryptKey(KeySchedule& schedule, const AesKey192& key) {
  const int rounds = ExpandEncryptKey(schedule, key);
  std::uint32_t* w = schedule.data();
  // Round keys in reverse order...
  for (int i = 0, j = 4 * rounds; i < j; i += 4, j -= 4) {
    for (int k = 0; k < 4; ++k) std::swap(w[i + k], w[j + k]);
  }
  // ...and InvMixColumns applied to all but the first and last.
  for (int i = 4; i < 4 * rounds; ++i) w[i] = InvMixColumn(w[i]);
  return rounds;
}

// Rounds are written out in full. `rounds` should be 10, 12 or 14; any other value runs 14
// rounds if above 12, 12 if above 10, else 10, so the schedule is never read past its 60 words.
void EncryptBlock(const KeySchedule& schedule, int rounds, const std::uint8_t in[16],
                  std::uint8_t out[16]) {
  const std::uint32_t* rk = schedule.data();
  State s = LoadState(in, rk);
  s = EncryptRound(s, rk + 4);
  s = EncryptRound(s, rk + 8);
  s = EncryptRound(s, rk + 12);
  s = EncryptRound(s, rk + 16);
  s = EncryptRound(s, rk + 20);
  s = EncryptRound(s, rk + 24);
  s = EncryptRound(s, rk + 28);
  s = EncryptRound(s, rk + 32);
  s = EncryptRound(s, rk + 36);
  if (rounds > 10) {
    s = EncryptRound(s, rk + 40);
    s = EncryptRound(s, rk + 44);
    if (rounds > 12) {
      s = EncryptRound(s, rk + 48);
      s = EncryptRound(s, rk + 52);
    }
  }
  rk += 4 * (rounds > 12 ? 14 : rounds > 10 ? 12 : 10);
  StoreState(EncryptFinalRound(s, rk), out);
}

void DecryptBlock(const KeySchedule& schedule, int rounds, const std::uint8_t in[16],
                  std::uint8_t out[16]) {
  const std::uint32_t* rk = schedule.data();
  State s = LoadState(in, rk);
  s = DecryptRound(s, rk + 4);
  s = DecryptRound(s, rk + 8);
  s = DecryptRound(s, rk + 12);
  s = DecryptRound(s, rk + 16);
  s = DecryptRound(s, rk + 20);
  s = DecryptRound(s, rk + 24);
  s = DecryptRound(s, rk + 28);
  s = DecryptRound(s, rk + 32);
  s = DecryptRound(s, rk + 36);
  if (rounds > 10) {
    s = DecryptRound(s, rk + 40);
    s = DecryptRound(s, rk + 44);
    if (rounds > 12) {
      s = DecryptRound(s, rk + 48);
      s = DecryptRound(s, rk + 52);
    }
  }
  rk += 4 * (rounds > 12 ? 14 : rounds > 10 ? 12 : 10);
  StoreState(DecryptFinalRound(s, rk), out);
}

void CipherBuffer(int mode, std::uint8_t* buffer, std::int32_t length, std::string_view key_text) {
  if (length <= 0 || length % kAesBlockBytes != 0 || buffer == nullptr) return;
  const TextKeyCipher cipher(mode, key_text);
  cipher.Apply(buffer, static_cast<std::size_t>(length));
}

namespace aes_internal {

// Built for the baseline CPU (not with the AES units' instruction sets): safe on any CPU.
#if defined(KESTRUNE_AES_NI)
bool AesNiSupported() {
  static const bool kSupported = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
  return kSupported;
}

// VAES and AVX2 read from CPUID (leaf 7), with the system saving the YMM registers (XGETBV):
// not every compiler knows "vaes" as a __builtin_cpu_supports feature.
bool VaesSupported() {
  static const bool kSupported = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!AesNiSupported() || __get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    constexpr unsigned kOsXsave = 1u << 27, kAvx = 1u << 28;
    if ((c & kOsXsave) == 0 || (c & kAvx) == 0) return false;
    unsigned xcr0_low = 0, xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    if ((xcr0_low & 0x6) != 0x6) return false;  // XMM and YMM state
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    constexpr unsigned kAvx2 = 1u << 5, kVaes = 1u << 9;
    return (b & kAvx2) != 0 && (c & kVaes) != 0;
  }();
  return kSupported;
}
#else
bool AesNiSupported() { return false; }
bool VaesSupported() { return false; }
#endif

}  // namespace aes_internal

bool CipherEngineAvailable(CipherEngine engine) {
  switch (engine) {
    case CipherEngine::kTable:
      return true;
    case CipherEngine::kAesNi:
      return aes_internal::AesNiSupported();
    case CipherEngine::kVaes:
      return aes_internal::VaesSupported();
  }
  return false;
}

CipherEngine BestCipherEngine() {
  static const CipherEngine kBest = aes_internal::VaesSupported()    ? CipherEngine::kVaes
                                    : aes_internal::AesNiSupported() ? CipherEngine::kAesNi
                                                                     : CipherEngine::kTable;
  return kBest;
}

TextKeyCipher::TextKeyCipher(int mode, std::string_view key_text, CipherEngine engine)
    : mode_(mode), engine_(CipherEngineAvailable(engine) ? engine : CipherEngine::kTable) {
  AesKey192 key = FormTextKey(key_text);
  if (mode_ == kCipherEncipher) {
    rounds_ = ExpandEncryptKey(schedule_, key);
  } else if (mode_ == kCipherDecipher) {
    rounds_ = ExpandDecryptKey(schedule_, key);
  }
  SecureWipe(key.data(), key.size());
  if (engine_ != CipherEngine::kTable) {
    for (int word = 0; word < 4 * (rounds_ + 1); ++word) {
      Store32(round_key_bytes_.data() + 4 * word, schedule_[static_cast<std::size_t>(word)]);
    }
  }
}

TextKeyCipher::~TextKeyCipher() {
  SecureWipe(schedule_.data(), sizeof(schedule_));
  SecureWipe(round_key_bytes_.data(), round_key_bytes_.size());
}

void TextKeyCipher::Apply(std::uint8_t* buffer, std::size_t length) const {
  if (length == 0 || length % kAesBlockBytes != 0 || buffer == nullptr) return;
  if (mode_ != kCipherEncipher && mode_ != kCipherDecipher) return;
  const std::size_t blocks = length / kAesBlockBytes;
  const bool encipher = mode_ == kCipherEncipher;
  if (engine_ == CipherEngine::kVaes) {
    (encipher ? aes_internal::VaesEncryptBlocks : aes_internal::VaesDecryptBlocks)(
        round_key_bytes_.data(), rounds_, buffer, blocks);
    return;
  }
  if (engine_ == CipherEngine::kAesNi) {
    (encipher ? aes_internal::AesNiEncryptBlocks : aes_internal::AesNiDecryptBlocks)(
        round_key_bytes_.data(), rounds_, buffer, blocks);
    return;
  }
  for (std::size_t offset = 0; offset < length; offset += kAesBlockBytes) {
    if (encipher) {
      EncryptBlock(schedule_, rounds_, buffer + offset, buffer + offset);
    } else {
      DecryptBlock(schedule_, rounds_, buffer + offset, buffer + offset);
    }
  }
}

}  // namespace kestrune
