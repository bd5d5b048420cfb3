// Built with -maes -msse4.1 on x86-64 (see engine/CMakeLists.txt); called only after
// AesNiSupported() said yes. The CPU checks live in cipher.cc, built for the baseline CPU.
#include "engine/aes_ni.h"

#if defined(KESTRUNE_AES_NI)
#include <immintrin.h>

#include "engine/aes_ni_rounds.h"
#endif

namespace kestrune::aes_internal {

#if defined(KESTRUNE_AES_NI)
namespace {

struct Ops128 {
  using V = __m128i;
  static constexpr std::size_t kBlocks = 1;
  static V Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
  static void Store(std::uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
  static V Key(const std::uint8_t* p) { return Load(p); }
  static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
  static V Enc(V s, V k) { return _mm_aesenc_si128(s, k); }
  static V EncLast(V s, V k) { return _mm_aesenclast_si128(s, k); }
  static V Dec(V s, V k) { return _mm_aesdec_si128(s, k); }
  static V DecLast(V s, V k) { return _mm_aesdeclast_si128(s, k); }
};

// Groups of eight blocks, then the blocks left over one by one.
template <bool kEncrypt>
void Run(const std::uint8_t* round_keys, int rounds, std::uint8_t* data, std::size_t blocks) {
  const std::size_t done =
      RunGroupsAnyRounds<Ops128, 8, kEncrypt>(round_keys, rounds, data, blocks);
  if (done < blocks) {
    RunGroupsAnyRounds<Ops128, 1, kEncrypt>(round_keys, rounds, data + 16 * done, blocks - done);
  }
}

}  // namespace

void AesNiEncryptBlocks(const std::uint8_t* round_keys, int rounds, std::uint8_t* data,
                        std::size_t blocks) {
  Run<true>(round_keys, rounds, data, blocks);
}

void AesNiDecryptBlocks(const std::uint8_t* round_keys, int rounds, std::uint8_t* data,
                        std::size_t blocks) {
  Run<false>(round_keys, rounds, data, blocks);
}

#else

void AesNiEncryptBlocks(const std::uint8_t*, int, std::uint8_t*, std::size_t) {}
void AesNiDecryptBlocks(const std::uint8_t*, int, std::uint8_t*, std::size_t) {}

#endif

}  // namespace kestrune::aes_internal
