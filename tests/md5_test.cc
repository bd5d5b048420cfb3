/*
 * Checks Md5Digest against published digests of fixed messages and against a separate MD5
 * implementation on random bytes of many lengths. Both sides are compared as lowercase hex, so a
 * mismatch prints readable digests.
 */
#include "batch/md5.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/cipher_oracle.h"

namespace kestrune {
namespace {

std::string Hex(const std::array<std::uint8_t, kMd5DigestBytes>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : digest) {
    // High half first: the byte 0xd4 becomes "d4".
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0f];
  }
  return out;
}

std::array<std::uint8_t, kMd5DigestBytes> OracleDigest(std::string_view bytes) {
  const testing::Bytes oracle = testing::OracleMd5(bytes);
  std::array<std::uint8_t, kMd5DigestBytes> digest{};
  // A wrong size is reported without stopping, as ASSERT_EQ cannot be used in a function that
  // returns a value; the smaller size below then keeps the copy within both arrays.
  EXPECT_EQ(oracle.size(), kMd5DigestBytes);
  std::copy_n(oracle.begin(), std::min(oracle.size(), digest.size()), digest.begin());
  return digest;
}

// RFC 1321, appendix A.5 (test suite).
TEST(Md5Test, Rfc1321TestSuite) {
  struct Case {
    std::string_view message;
    std::string_view digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890"  // "1234567890" eight times
       "1234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Md5Digest(c.message)), c.digest) << c.message;
}

// Every length up to a little past three blocks covers each padding case: tails that leave room
// for the length (0-55 bytes), tails that push it into a second block (56-63), and whole blocks.
TEST(Md5Test, MatchesAnIndependentMd5AtEveryLengthAroundBlockBoundaries) {
  // The fixed seed gives the same texts on each run, so a failing size can be repeated.
  std::mt19937 rng(1321);
  std::uniform_int_distribution<int> byte(0, 255);
  auto random_text = [&](std::size_t size) {
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(byte(rng));
    return text;
  };
  // 55 bytes, the 0x80 byte and the 8-byte length fill one block of 64 exactly; 56 bytes need a
  // second.
  for (std::size_t size = 0; size <= 200; ++size) {
    const std::string text = random_text(size);
    EXPECT_EQ(Hex(Md5Digest(text)), Hex(OracleDigest(text))) << "size " << size;
  }
  // Longer inputs of many blocks: 511 leaves a tail of 63 bytes, 512 leaves none, and 65,543
  // leaves 7.
  for (std::size_t size : {511u, 512u, 4095u, 4096u, 65'543u, 1'048'576u}) {
    const std::string text = random_text(size);
    EXPECT_EQ(Hex(Md5Digest(text)), Hex(OracleDigest(text))) << "size " << size;
  }
}

}  // namespace
}  // namespace kestrune
