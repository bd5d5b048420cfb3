/*
 * Produces the MT19937 sequence. Seeding fills the state words and puts the position at their end;
 * Next then tempers one word per call, and Twist renews the whole block whenever the words are
 * used up.
 */
#include "keys/mt19937.h"

namespace kestrune {
namespace {

constexpr std::size_t kN = kMt19937StateWords;
constexpr std::size_t kM = 397;
constexpr std::uint32_t kMatrixA = 0x9908b0df;
constexpr std::uint32_t kUpperMask = 0x80000000;
constexpr std::uint32_t kLowerMask = 0x7fffffff;

}  // namespace

void Mt19937::InitGenRand(std::uint32_t seed) {
  state_[0] = seed;
  for (std::size_t i = 1; i < kN; ++i) {
    state_[i] =
        1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  }
  position_ = kN;
}

void Mt19937::InitByArray(std::span<const std::uint32_t> key) {
  InitGenRand(19650218u);
  std::size_t i = 1;
  std::size_t j = 0;
  // Runs for the longer of state and key, so each key word is mixed in and each state word after
  // the first is reached.
  for (std::size_t k = kN > key.size() ? kN : key.size(); k > 0; --k) {
    const std::uint32_t key_word = key.empty() ? 0 : key[j];
    state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525u)) + key_word +
                static_cast<std::uint32_t>(j);
    ++i;
    ++j;
    if (i >= kN) {
      // Word 0 takes the last word's value, so the step at index 1 chains on from it.
      state_[0] = state_[kN - 1];
      i = 1;
    }
    if (j >= key.size()) j = 0;
  }
  for (std::size_t k = kN - 1; k > 0; --k) {
    state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941u)) -
                static_cast<std::uint32_t>(i);
    ++i;
    if (i >= kN) {
      state_[0] = state_[kN - 1];
      i = 1;
    }
  }
  state_[0] = 0x80000000u;  // the most significant bit set: the state is never all zero
  position_ = kN;
}

void Mt19937::Twist() {
  for (std::size_t i = 0; i < kN; ++i) {
    const std::uint32_t y = (state_[i] & kUpperMask) | (state_[(i + 1) % kN] & kLowerMask);
    // Renewed in place, so ascending order matters: from i = 227 on, (i + 397) % 624 reads words
    // this pass has already replaced.
    state_[i] = state_[(i + kM) % kN] ^ (y >> 1) ^ ((y & 1u) != 0 ? kMatrixA : 0u);
  }
  position_ = 0;
}

std::uint32_t Mt19937::Next() {
  if (position_ >= kN) Twist();
  std::uint32_t y = state_[position_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

}  // namespace kestrune
