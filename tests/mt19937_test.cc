#include "keys/mt19937.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/standard_mt19937.h"

namespace kestrune {
namespace {

std::vector<std::uint32_t> Draw(Mt19937& generator, std::size_t count) {
  std::vector<std::uint32_t> out(count);
  for (auto& value : out) value = generator.Next();
  return out;
}

// mt19937ar.out from Matsumoto and Nishimura's mt19937ar.tgz (MT2002 page, Hiroshima
// University): init_by_array({0x123, 0x234, 0x345, 0x456}), genrand_int32() outputs 1-20
// and 991-1000.
TEST(Mt19937Test, InitByArrayGivesTheReferenceOutput) {
  const std::array<std::uint32_t, 20> first = {
      1067595299, 955945823,  477289528,  4107218783, 4228976476, 3344332714, 3355579695,
      227628506,  810200273,  2591290167, 2560260675, 3242736208, 646746669,  1479517882,
      4245472273, 1143372638, 3863670494, 3221021970, 1773610557, 1138697238};
  const std::array<std::uint32_t, 10> last = {988064871,  3515461600, 4089077232, 2225147448,
                                              1249609188, 2643151863, 3896204135, 2416995901,
                                              1397735321, 3460025646};
  const std::array<std::uint32_t, 4> key = {0x123, 0x234, 0x345, 0x456};
  Mt19937 generator;
  generator.InitByArray(key);
  const std::vector<std::uint32_t> outputs = Draw(generator, 1000);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), outputs.begin()));
  EXPECT_TRUE(std::equal(last.begin(), last.end(), outputs.begin() + 990));
}

// Keys the four-word reference leaves untried: the longest key runs the first mixing loop once
// per key word instead of once per state word. Values from CPython's random module, whose
// seed(n) calls init_by_array with n's 32-bit words, least significant first (seed(0) gives
// the key {0}), and whose getrandbits(32) is genrand_int32().
TEST(Mt19937Test, InitByArrayWithShortAndLongKeys) {
  std::vector<std::uint32_t> long_key(700);
  for (std::size_t i = 0; i < long_key.size(); ++i) {
    long_key[i] = static_cast<std::uint32_t>(0x9e3779b9u * (i + 1));
  }
  struct Case {
    std::vector<std::uint32_t> key;
    std::array<std::uint32_t, 3> first;
    std::uint32_t thousandth;
  };
  const Case cases[] = {
      {{0}, {3626764237, 1654615998, 3255389356}, 2971151651},
      {long_key, {3990429785, 779571559, 3498044113}, 3953152232},
  };
  for (const Case& c : cases) {
    Mt19937 generator;
    generator.InitByArray(c.key);
    const std::vector<std::uint32_t> outputs = Draw(generator, 1000);
    EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), outputs.begin())) << c.key.size();
    EXPECT_EQ(outputs[999], c.thousandth) << c.key.size();
  }

  Mt19937 empty_key;
  empty_key.InitByArray({});
  Mt19937 zero_key;
  zero_key.InitByArray(std::array<std::uint32_t, 1>{0});
  EXPECT_EQ(Draw(empty_key, 700), Draw(zero_key, 700));
}

TEST(Mt19937Test, InitGenRandMatchesTheStandardLibrary) {
  std::mt19937 seeds(19937);
  for (std::uint32_t seed : {0u, 1u, 0xffffffffu, static_cast<std::uint32_t>(seeds()),
                             static_cast<std::uint32_t>(seeds())}) {
    Mt19937 generator;
    generator.InitGenRand(seed);
    std::mt19937 standard(seed);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(generator.Next(), standard()) << seed << " #" << i;
  }
}

// The C++ standard ([rand.predef]): the 10000th output of a default-constructed std::mt19937
// is 4123659995. Drawing from an unseeded generator follows the same seed.
TEST(Mt19937Test, TenThousandthOutputOfTheDefaultSeed) {
  Mt19937 seeded;
  seeded.InitGenRand(5489);
  Mt19937 unseeded;
  for (int i = 1; i < 10000; ++i) {
    seeded.Next();
    unseeded.Next();
  }
  EXPECT_EQ(seeded.Next(), 4123659995u);
  EXPECT_EQ(unseeded.Next(), 4123659995u);
}

// state() and position() carry the generator into libstdc++'s std::mt19937 at any point of a
// block; both then give the same outputs.
TEST(Mt19937Test, StateAndPositionContinueInTheStandardLibrary) {
  const std::array<std::uint32_t, 3> key = {7, 8, 9};
  for (int drawn : {0, 1, 623}) {
    Mt19937 generator;
    generator.InitByArray(key);
    for (int i = 0; i < drawn; ++i) generator.Next();
    std::mt19937 standard = testing::StandardMt19937From(generator);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(generator.Next(), standard()) << drawn << " #" << i;
  }
}

}  // namespace
}  // namespace kestrune
