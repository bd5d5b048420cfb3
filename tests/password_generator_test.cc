#include "keys/password_generator.h"

#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "keys/mt19937.h"
#include "tests/support/standard_mt19937.h"

namespace kestrune {
namespace {

std::string Text(const SecretText& text) { return std::string(text.view()); }

// `count` outputs of `standard` mapped through the alphabet.
std::string Mapped(std::mt19937& standard, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += kPasswordAlphabet[standard() % 36];
  return out;
}

// std::mt19937 continuing from the state InitByArray leaves for these six words, so the twist
// and tempering behind the expected text are libstdc++'s, not ours.
std::mt19937 StandardAfterInitByArray(const std::array<std::uint32_t, 6>& key) {
  Mt19937 seeded;
  seeded.InitByArray(key);
  return testing::StandardMt19937From(seeded);
}

// Expected passwords from CPython's random module: seed(n) with n holding the six words from
// least significant up runs init_by_array on exactly those words; getrandbits(32) % 36 picks.
TEST(PasswordGeneratorTest, KnownPasswordsForFixedTimes) {
  struct Case {
    int year, month, day, hour, minute, second;
    std::string_view first;
    std::string_view second_password;
  };
  const Case cases[] = {
      {2024, 3, 15, 9, 41, 27, "8VUVITHGWKRISCLSHZVLATJJ9RDYI0", "3I36WOQQZIANAJG2IF1UWKEHG4ILHU"},
      {1999, 12, 31, 23, 59, 59, "RR4IBW6OFS3AGU77LK0N1FTTBN7G3O",
       "NHLHI5BOHD9EU26NZ04REVA67YJD8N"},
  };
  for (const Case& c : cases) {
    PasswordGenerator generator;
    generator.SeedPasswordGenerator(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(Text(generator.GeneratePassword()), c.first);
    EXPECT_EQ(Text(generator.GeneratePassword()), c.second_password);

    std::mt19937 standard = StandardAfterInitByArray(
        {static_cast<std::uint32_t>(c.year), static_cast<std::uint32_t>(c.month),
         static_cast<std::uint32_t>(c.day), static_cast<std::uint32_t>(c.hour),
         static_cast<std::uint32_t>(c.minute), static_cast<std::uint32_t>(c.second)});
    EXPECT_EQ(Mapped(standard, 60), std::string(c.first) + std::string(c.second_password));
  }
}

TEST(PasswordGeneratorTest, SameTimeSameSequenceAndReseedingRestartsIt) {
  PasswordGenerator a;
  PasswordGenerator b;
  PasswordGenerator a_second_later;
  a.SeedPasswordGenerator(2025, 6, 1, 12, 0, 0);
  b.SeedPasswordGenerator(2025, 6, 1, 12, 0, 0);
  a_second_later.SeedPasswordGenerator(2025, 6, 1, 12, 0, 1);

  const SecretText first = a.GeneratePassword();
  EXPECT_EQ(b.GeneratePassword(), first);
  EXPECT_NE(a_second_later.GeneratePassword(), first);
  const SecretText second = a.GeneratePassword();
  EXPECT_NE(second, first);
  EXPECT_EQ(b.GeneratePassword(), second);

  a.SeedPasswordGenerator(2025, 6, 1, 12, 0, 0);
  EXPECT_EQ(a.GeneratePassword(), first);
}

// Every password is 30 alphabet characters, and across many all 36 characters turn up (a
// modulus or alphabet off by one would leave one out).
TEST(PasswordGeneratorTest, PasswordsAreThirtyAlphabetCharactersUsingAllOfIt) {
  std::set<char> seen;
  PasswordGenerator generator;
  for (int minute = 0; minute < 60; ++minute) {
    generator.SeedPasswordGenerator(2030, 1, 2, 3, minute, 5);
    for (int call = 0; call < 3; ++call) {
      const SecretText password = generator.GeneratePassword();
      ASSERT_EQ(password.size(), kGeneratedPasswordLength);
      for (char c : password.view()) {
        ASSERT_NE(kPasswordAlphabet.find(c), std::string_view::npos) << password.view();
        seen.insert(c);
      }
    }
  }
  EXPECT_EQ(seen.size(), kPasswordAlphabet.size());
}

// Unseeded, the generator follows the default seed, as std::mt19937 does by default. A
// negative number is taken as its 32-bit wrap.
TEST(PasswordGeneratorTest, UnseededAndNegativeSeedsAreWellDefined) {
  PasswordGenerator unseeded;
  std::mt19937 standard_default;
  EXPECT_EQ(Text(unseeded.GeneratePassword()), Mapped(standard_default, 30));
  EXPECT_EQ(Text(unseeded.GeneratePassword()), Mapped(standard_default, 30));

  PasswordGenerator negative;
  negative.SeedPasswordGenerator(-1, 1, 1, 0, 0, 0);
  std::mt19937 standard = StandardAfterInitByArray({0xffffffffu, 1, 1, 0, 0, 0});
  EXPECT_EQ(Text(negative.GeneratePassword()), Mapped(standard, 30));
}

}  // namespace
}  // namespace kestrune
