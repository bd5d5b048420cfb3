#include "keys/password_generator.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/fault_env.h"

namespace kestrune {
namespace {

std::string Generate(Env& env) {
  SecretText password;
  EXPECT_TRUE(GeneratePassword(env, &password).ok());
  return std::string(password.view());
}

TEST(PasswordGeneratorTest, TenThousandPasswordsOfTheAlphabetWithoutARepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 10'000; ++i) {
    const std::string password = Generate(*DefaultEnv());
    ASSERT_EQ(password.size(), kGeneratedPasswordLength);
    ASSERT_EQ(password.find_first_not_of(kPasswordAlphabet), std::string::npos) << password;
    seen.insert(password);
  }
  EXPECT_EQ(seen.size(), 10'000u);
}

// Pearson's chi-square over the characters' counts, 36 classes: 35 degrees of freedom. The
// critical value is the upper 1e-6 point of the chi-square distribution with 35 degrees of
// freedom, 89.947 (the root of Q(35/2, x/2) = 1e-6, Q the regularized upper incomplete gamma
// function, solved with mpmath's gammainc and findroot): a uniform generator exceeds it less
// than once in a million runs. A modulo mapping of bytes (the first four characters at 8/256,
// the rest at 7/256) gives about 8,000 at this sample size.
TEST(PasswordGeneratorTest, CharactersAreUniformByChiSquare) {
  constexpr double kCriticalValue = 89.947;
  constexpr int kPasswords = 20'000;
  std::map<char, long> counts;
  for (int i = 0; i < kPasswords; ++i) {
    for (char c : Generate(*DefaultEnv())) ++counts[c];
  }
  ASSERT_EQ(counts.size(), kPasswordAlphabet.size());
  const double expected =
      static_cast<double>(kPasswords) * kGeneratedPasswordLength / kPasswordAlphabet.size();
  double chi_square = 0;
  for (const auto& [c, count] : counts) {
    chi_square += (count - expected) * (count - expected) / expected;
  }
  EXPECT_LT(chi_square, kCriticalValue);
}

// A source that yields every byte value once per round: 252 of the 256 are taken, 7 for each
// character, so 42 passwords (1,260 characters, five rounds less the last round's four rejected
// bytes) hold each character exactly 35 times. Any bias (a byte of 252-255 mapped, a byte drawn
// and not used) breaks the tie.
TEST(PasswordGeneratorTest, EveryByteValueOnceGivesEachCharacterTheSameCount) {
  FaultEnv env(DefaultEnv());
  std::uint8_t next = 0;
  env.UseChosenRandom([&](std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes[i] = next++;
  });
  std::map<char, int> counts;
  for (int i = 0; i < 42; ++i) {
    for (char c : Generate(env)) ++counts[c];
  }
  EXPECT_EQ(next, 252) << "bytes were drawn and not used";
  ASSERT_EQ(counts.size(), kPasswordAlphabet.size());
  for (const auto& [c, count] : counts) EXPECT_EQ(count, 35) << c;
}

TEST(PasswordGeneratorTest, AFailingRandomSourceIsReportedAndLeavesThePassword) {
  // At the first draw, and at the second after a first that gave only rejected bytes.
  for (int failing_call : {1, 2}) {
    FaultEnv env(DefaultEnv());
    env.UseChosenRandom(
        [](std::uint8_t* bytes, std::size_t size) { std::fill(bytes, bytes + size, 0xff); });
    env.faults().random_bytes = FaultSwitch::Nth(failing_call);
    SecretText password("kept");
    const Status status = GeneratePassword(env, &password);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(status.message().empty());
    EXPECT_EQ(password.view(), "kept");
    EXPECT_EQ(env.calls(FaultOperation::kRandomBytes), failing_call);
  }
}

}  // namespace
}  // namespace kestrune
