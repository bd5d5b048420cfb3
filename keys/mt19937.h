// Mt19937: the 32-bit Mersenne Twister MT19937 with the reference seeding routines
// (init_genrand and init_by_array of mt19937ar.c), so a seed gives the reference sequence.
// Not cryptographic. Not thread-safe: one owner draws from it. A plain value; copies are
// independent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrune {

inline constexpr std::size_t kMt19937StateWords = 624;
// The seed the reference uses when drawn from before any seeding.
inline constexpr std::uint32_t kMt19937DefaultSeed = 5489;

class Mt19937 {
 public:
  // Seeded as InitGenRand(kMt19937DefaultSeed), as the reference is when drawn from unseeded.
  Mt19937() { InitGenRand(kMt19937DefaultSeed); }

  // Both leave the position at the end of the state: the next Next() twists first.
  void InitGenRand(std::uint32_t seed);
  // An empty key gives the same state as the key {0}.
  void InitByArray(std::span<const std::uint32_t> key);

  // The next tempered 32-bit output.
  std::uint32_t Next();

  // The state words and the index of the word the next output tempers (kMt19937StateWords
  // when the next output twists first): enough to carry the state into another implementation.
  std::span<const std::uint32_t, kMt19937StateWords> state() const { return state_; }
  std::size_t position() const { return position_; }

 private:
  void Twist();

  std::array<std::uint32_t, kMt19937StateWords> state_;
  std::size_t position_ = kMt19937StateWords;
};

}  // namespace kestrune
