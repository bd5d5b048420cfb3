// The AES-NI round loop shared by the 128-bit (aes_ni.cc) and 256-bit (aes_vaes.cc) units,
// each compiled with the instruction set it needs. Internal to the engine; include it only
// from those two units. `Ops` supplies the vector type and its operations: V, kBlocks (blocks
// per vector), Load, Store, Key (a round key repeated over the vector), Xor, Enc, EncLast, Dec,
// DecLast.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrune::aes_internal {

// Runs whole groups of kLanes vectors (kLanes * Ops::kBlocks blocks) in flight, so the
// latency of each round instruction is hidden; returns how many blocks it did.
template <class Ops, std::size_t kLanes, bool kEncrypt, int kRounds>
inline std::size_t RunGroups(const std::uint8_t* round_keys, std::uint8_t* data,
                             std::size_t blocks) {
  using V = typename Ops::V;
  constexpr std::size_t kGroupBlocks = kLanes * Ops::kBlocks;
  V keys[kRounds + 1];
  for (int r = 0; r <= kRounds; ++r) keys[r] = Ops::Key(round_keys + 16 * r);
  std::size_t done = 0;
  for (; done + kGroupBlocks <= blocks; done += kGroupBlocks) {
    std::uint8_t* at = data + 16 * done;
    V s[kLanes];
#pragma GCC unroll 16
    for (std::size_t l = 0; l < kLanes; ++l) {
      s[l] = Ops::Xor(Ops::Load(at + l * 16 * Ops::kBlocks), keys[0]);
    }
#pragma GCC unroll 14
    for (int r = 1; r < kRounds; ++r) {
#pragma GCC unroll 16
      for (std::size_t l = 0; l < kLanes; ++l) {
        s[l] = kEncrypt ? Ops::Enc(s[l], keys[r]) : Ops::Dec(s[l], keys[r]);
      }
    }
#pragma GCC unroll 16
    for (std::size_t l = 0; l < kLanes; ++l) {
      Ops::Store(at + l * 16 * Ops::kBlocks,
                 kEncrypt ? Ops::EncLast(s[l], keys[kRounds]) : Ops::DecLast(s[l], keys[kRounds]));
    }
  }
  return done;
}

// RunGroups for the round counts AES has (10, 12, 14); 12 is the one the product uses.
template <class Ops, std::size_t kLanes, bool kEncrypt>
inline std::size_t RunGroupsAnyRounds(const std::uint8_t* round_keys, int rounds,
                                      std::uint8_t* data, std::size_t blocks) {
  if (rounds == 12) return RunGroups<Ops, kLanes, kEncrypt, 12>(round_keys, data, blocks);
  if (rounds == 10) return RunGroups<Ops, kLanes, kEncrypt, 10>(round_keys, data, blocks);
  return RunGroups<Ops, kLanes, kEncrypt, 14>(round_keys, data, blocks);
}

}  // namespace kestrune::aes_internal
