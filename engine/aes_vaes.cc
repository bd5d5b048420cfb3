// Built with -mvaes -mavx2 -maes on x86-64 (see engine/CMakeLists.txt); called only after
// VaesSupported() said yes.
#include "engine/aes_ni.h"

#if defined(KESTRUNE_AES_NI)
#include <immintrin.h>

#include "engine/aes_ni_rounds.h"
#endif

namespace kestrune::aes_internal {

#if defined(KESTRUNE_AES_NI)
namespace {

struct Ops256 {
  using V = __m256i;
  static constexpr std::size_t kBlocks = 2;
  static V Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  static void Store(std::uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
  static V Key(const std::uint8_t* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
  static V Enc(V s, V k) { return _mm256_aesenc_epi128(s, k); }
  static V EncLast(V s, V k) { return _mm256_aesenclast_epi128(s, k); }
  static V Dec(V s, V k) { return _mm256_aesdec_epi128(s, k); }
  static V DecLast(V s, V k) { return _mm256_aesdeclast_epi128(s, k); }
};

}  // namespace

// Groups of sixteen blocks (eight registers of two); fewer left over go the 128-bit way.
void VaesEncryptBlocks(const std::uint8_t* round_keys, int rounds, std::uint8_t* data,
                       std::size_t blocks) {
  const std::size_t done = RunGroupsAnyRounds<Ops256, 8, true>(round_keys, rounds, data, blocks);
  if (done < blocks) AesNiEncryptBlocks(round_keys, rounds, data + 16 * done, blocks - done);
}

void VaesDecryptBlocks(const std::uint8_t* round_keys, int rounds, std::uint8_t* data,
                       std::size_t blocks) {
  const std::size_t done = RunGroupsAnyRounds<Ops256, 8, false>(round_keys, rounds, data, blocks);
  if (done < blocks) AesNiDecryptBlocks(round_keys, rounds, data + 16 * done, blocks - done);
}

#else

void VaesEncryptBlocks(const std::uint8_t*, int, std::uint8_t*, std::size_t) {}
void VaesDecryptBlocks(const std::uint8_t*, int, std::uint8_t*, std::size_t) {}

#endif

}  // namespace kestrune::aes_internal
