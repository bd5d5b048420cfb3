/*
 * Checks the AES code from the single block up to whole buffers enciphered under a text key.
 * Published vectors pin the block routines and the 192-bit key expansion first, and small textbook
 * helpers build the schedules for the round counts that the 192-bit expansion does not cover. The
 * buffer functions are then compared with an independent AES that takes its key from the same
 * text, and with their own input where a length or mode must leave it alone. Random data comes
 * from generators with fixed seeds, so a failure repeats on the same standard library.
 */
#include "engine/cipher.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/aes_tables.h"
#include "tests/support/cipher_oracle.h"

namespace kestrune {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads two digits at a time, so "ff80" gives the bytes ff and 80. An odd last digit is dropped,
// and a pair that does not start with a number makes std::stoi throw.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// The size check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
// value. The copy is therefore bounded by the shorter of the two sizes: a wrong literal fails the
// test without running past either end, and missing bytes stay zero.
template <std::size_t kSize>
std::array<std::uint8_t, kSize> ArrayFromHex(std::string_view hex) {
  const Bytes bytes = FromHex(hex);
  std::array<std::uint8_t, kSize> out{};
  EXPECT_EQ(bytes.size(), kSize) << hex;
  std::copy_n(bytes.begin(), std::min(kSize, bytes.size()), out.begin());
  return out;
}

// The caller must make sure that 16 * (index + 1) bytes exist, as nothing here checks it.
std::array<std::uint8_t, 16> Block(std::span<const std::uint8_t> bytes, std::size_t index) {
  std::array<std::uint8_t, 16> block{};
  std::copy_n(bytes.begin() + 16 * index, 16, block.begin());
  return block;
}

// Draws ints and narrows them, since the standard does not allow a byte type for
// uniform_int_distribution. A lowest of 1 keeps zero bytes out, which key texts need.
Bytes RandomBytes(std::mt19937& rng, std::size_t size, int lowest = 0) {
  std::uniform_int_distribution<int> byte(lowest, 255);
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(byte(rng));
  return out;
}

// Takes the buffer by value and works on that copy, so a caller can compare the result with its
// untouched input.
Bytes Ciphered(int mode, Bytes buffer, std::string_view key_text) {
  CipherBuffer(mode, buffer.data(), static_cast<std::int32_t>(buffer.size()), key_text);
  return buffer;
}

// FIPS-197 Appendix C.2 (AES-192 example vector).
TEST(AesBlockTest, Fips197AppendixC2) {
  const AesKey192 key = ArrayFromHex<24>("00409c63d0243109bd5b24f2db8e7218a2f4230f377e400e");
  const auto plaintext = ArrayFromHex<16>("00112233445566778899aabbccddeeff");
  const auto ciphertext = ArrayFromHex<16>("dda97ca4864cdfe06eaf70a0ec0d7191");

  KeySchedule schedule{};
  // One schedule serves both directions in turn: the decrypt expansion below overwrites these
  // words, so the encryption has to run before it.
  ASSERT_EQ(ExpandEncryptKey(schedule, key), kAes192Rounds);
  std::array<std::uint8_t, 16> out{};
  EncryptBlock(schedule, kAes192Rounds, plaintext.data(), out.data());
  EXPECT_EQ(out, ciphertext);

  ASSERT_EQ(ExpandDecryptKey(schedule, key), kAes192Rounds);
  DecryptBlock(schedule, kAes192Rounds, ciphertext.data(), out.data());
  EXPECT_EQ(out, plaintext);

  // In place, as CipherBuffer uses it.
  out = plaintext;
  // The schedule still holds the decrypt keys from above, so it must be expanded again before
  // encrypting.
  ExpandEncryptKey(schedule, key);
  EncryptBlock(schedule, kAes192Rounds, out.data(), out.data());
  EXPECT_EQ(out, ciphertext);
  ExpandDecryptKey(schedule, key);
  DecryptBlock(schedule, kAes192Rounds, out.data(), out.data());
  EXPECT_EQ(out, plaintext);
}

// FIPS-197 Appendix A.2 (expansion of a 192-bit cipher key). w[6k] are the words that go through
// RotWord/SubWord/Rcon, and every word depends on all earlier ones, so w[51] covers the chain.
TEST(AesBlockTest, Fips197AppendixA2KeyExpansion) {
  const AesKey192 key = ArrayFromHex<24>("8efce3ba4155384898a7bdf66435bfbf5e4c0cdc298278fc");
  KeySchedule schedule;
  // Starts from a nonzero pattern so that the zero check at the end proves the expansion clears
  // the words it does not use, rather than finding them zero already.
  schedule.fill(0xdeadbeef);
  ASSERT_EQ(ExpandEncryptKey(schedule, key), kAes192Rounds);

  const struct {
    int index;
    std::uint32_t word;
  } kWords[] = {
      {0, 0x8e73b0f7},  {5, 0x522c6b7b},  {6, 0xfe0c91f7},  {7, 0x2402f5a5},  {12, 0x4db7b4bd},
      {23, 0x113b30e6}, {42, 0x821f750a}, {48, 0xe98ba06f}, {50, 0x8ecc7204}, {51, 0x01002202},
  };
  for (const auto& [index, word] : kWords) {
    EXPECT_EQ(schedule[index], word) << "w[" << index << "]";
  }
  // Twelve rounds need 4 * (12 + 1) = 52 words, w[0] to w[51]; the rest of the array must come
  // back as zero.
  for (std::size_t i = 52; i < schedule.size(); ++i) EXPECT_EQ(schedule[i], 0u) << "w[" << i << "]";
}

// The block routines also take 10 and 14 rounds. Schedules for 128- and 256-bit keys are built
// here with the textbook expansion (checked against FIPS-197 A.1 w[43] and A.3 w[59]), then run
// through the FIPS-197 Appendix C.1 and C.3 example vectors.
std::uint8_t GfMul(std::uint8_t a, std::uint8_t b) {
  // Shift-and-add product in the AES field: a is doubled for each bit of b and added by XOR where
  // that bit is set.
  std::uint8_t product = 0;
  for (; b != 0; b >>= 1) {
    if (b & 1) product ^= a;
    // When the top bit is shifted out, 0x1b folds it back into the byte. For a = 0x80, doubling
    // gives 0x100 ^ 0x1b, and the cast leaves 0x1b.
    a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0));
  }
  return product;
}

// Expects a key of 16 or 32 bytes here. With nk key words there are nk + 6 rounds and one more
// round key than rounds, so 16 bytes give 4 * (4 + 7) = 44 words and 32 bytes give 60. Words past
// that stay zero.
KeySchedule TextbookSchedule(const Bytes& key) {
  const auto& sbox = aes_internal::kSbox;
  const int nk = static_cast<int>(key.size() / 4);
  const int words = 4 * (nk + 7);
  // Looks up the engine's own S-box, so this helper is independent in its structure but not in its
  // table. The published words and ciphertexts are what tie both down.
  auto sub_word = [&](std::uint32_t w) {
    return std::uint32_t{sbox[w >> 24]} << 24 | std::uint32_t{sbox[(w >> 16) & 0xff]} << 16 |
           std::uint32_t{sbox[(w >> 8) & 0xff]} << 8 | sbox[w & 0xff];
  };
  KeySchedule w{};
  std::uint32_t rcon = 1;
  for (int i = 0; i < words; ++i) {
    if (i < nk) {
      w[i] = std::uint32_t{key[4 * i]} << 24 | std::uint32_t{key[4 * i + 1]} << 16 |
             std::uint32_t{key[4 * i + 2]} << 8 | key[4 * i + 3];
      continue;
    }
    std::uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      // Rotates the word left by one byte before substitution; the round constant goes into the
      // top byte only.
      temp = sub_word((temp << 8) | (temp >> 24)) ^ (rcon << 24);
      // Doubling must be done in the field: a 128-bit key uses ten constants, and after 0x80 the
      // next is 0x1b, where a plain shift would leave the byte.
      rcon = GfMul(static_cast<std::uint8_t>(rcon), 2);
    } else if (nk > 6 && i % nk == 4) {
      // Keys longer than six words get this extra substitution halfway through each group, without
      // rotation or constant; for 256 bits that is i = 12, 20 and so on.
      temp = sub_word(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  return w;
}

// Turns an encryption schedule into the form DecryptBlock takes: round keys in reverse order, with
// the inverse column mix applied to the inner ones. With 10 rounds, words 0 to 3 are the forward
// words 40 to 43.
KeySchedule TextbookInverseSchedule(const KeySchedule& forward, int rounds) {
  KeySchedule inverse{};
  for (int r = 0; r <= rounds; ++r) {
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t w = forward[4 * (rounds - r) + c];
      // The first and last round keys are used unmixed, because the steps they border have no
      // column mix.
      if (r == 0 || r == rounds) {
        inverse[4 * r + c] = w;
        continue;
      }
      std::uint8_t col[4];
      for (int i = 0; i < 4; ++i) col[i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
      std::uint32_t mixed = 0;
      for (int i = 0; i < 4; ++i) {
        // Each row uses the same four factors, rotated by one place per row; col[0] is the top
        // byte of the word.
        const std::uint8_t row = GfMul(col[i], 0x0e) ^ GfMul(col[(i + 1) % 4], 0x0b) ^
                                 GfMul(col[(i + 2) % 4], 0x0d) ^ GfMul(col[(i + 3) % 4], 0x09);
        mixed |= std::uint32_t{row} << (24 - 8 * i);
      }
      inverse[4 * r + c] = mixed;
    }
  }
  return inverse;
}

TEST(AesBlockTest, OtherRoundCountsFips197AppendixC1AndC3) {
  // FIPS-197 A.1 and A.3: the last expanded word, to show the helper expands correctly.
  EXPECT_EQ(TextbookSchedule(FromHex("2b7e151628aed2a6abf7158809cf4f3c"))[43], 0xb6630ca6u);
  EXPECT_EQ(TextbookSchedule(
                FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"))[59],
            0x706c631eu);

  // FIPS-197 C.1 (AES-128) and C.3 (AES-256).
  const struct {
    int rounds;
    std::string_view key;
    std::string_view ciphertext;
  } kCases[] = {
      {10, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {14, "00409c63d0243109bd5b24f2db8e7218a2f4230f377e400e18191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  const auto plaintext = ArrayFromHex<16>("00112233445566778899aabbccddeeff");
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.rounds << " rounds");
    const KeySchedule forward = TextbookSchedule(FromHex(c.key));
    const auto ciphertext = ArrayFromHex<16>(c.ciphertext);
    std::array<std::uint8_t, 16> out{};
    EncryptBlock(forward, c.rounds, plaintext.data(), out.data());
    EXPECT_EQ(out, ciphertext);
    DecryptBlock(TextbookInverseSchedule(forward, c.rounds), c.rounds, ciphertext.data(),
                 out.data());
    EXPECT_EQ(out, plaintext);
  }
}

TEST(FormTextKeyTest, FormsTheKeyFromTheFirstSixteenBytes) {
  const struct {
    std::string_view text;
    std::string_view key_hex;
  } kCases[] = {
      {"", "202020202020202020202020202020200000000000000000"},
      {"abc", "616263202020202020202020202020200000000000000000"},
      {"0123456789abcde", "303132333435363738396162636465200000000000000000"},
      {"0123456789abcdef", "303132333435363738396162636465660000000000000000"},
      {"0123456789abcdefXYZWVUTS+", "303132333435363738396162636465660000000000000000"},
      {std::string_view("ab\0cd", 5), "616220202020202020202020202020200000000000000000"},
      {"\xff\x80\x01", "ff8001202020202020202020202020200000000000000000"},
  };
  // The expected key is 16 bytes of text padded with blanks (0x20), then 8 zero bytes. "abc" gives
  // 61 62 63, thirteen blanks and the zeros. Bytes of 0x80 and above must pass through unchanged,
  // even where char is signed.
  for (const auto& c : kCases) {
    EXPECT_EQ(FormTextKey(c.text), ArrayFromHex<24>(c.key_hex)) << c.key_hex;
  }
}

// CipherBuffer against an independent AES (OpenSSL's on Linux, the system's BCrypt on Windows)
// on random texts and buffers, both directions.
TEST(CipherBufferTest, MatchesAnIndependentAes192Ecb) {
  std::mt19937 rng(0x6b657374);
  for (std::size_t text_length : {0, 5, 15, 16, 17, 24, 31}) {
    // A zero byte would end the key text early, and the pass would no longer try the length it
    // names.
    const Bytes text_bytes = RandomBytes(rng, text_length, /*lowest=*/1);  // no zero byte
    const std::string text(text_bytes.begin(), text_bytes.end());
    const Bytes key = testing::OracleKey(text);
    for (std::size_t length : {16, 48, 256, 4096}) {
      SCOPED_TRACE(::testing::Message() << "text " << text_length << " bytes, buffer " << length);
      const Bytes plaintext = RandomBytes(rng, length);
      const Bytes ciphertext = Ciphered(kCipherEncipher, plaintext, text);
      EXPECT_EQ(ciphertext, testing::OracleAesEcb(true, key, plaintext));
      EXPECT_EQ(Ciphered(kCipherDecipher, ciphertext, text), plaintext);

      // Deciphering bytes that were never enciphered compares this direction with the oracle
      // directly; a round trip alone would not show what it does.
      const Bytes noise = RandomBytes(rng, length);
      EXPECT_EQ(Ciphered(kCipherDecipher, noise, text), testing::OracleAesEcb(false, key, noise));
    }
  }
}

TEST(CipherBufferTest, LengthRules) {
  std::mt19937 rng(40);
  const Bytes original = RandomBytes(rng, 96);
  const Bytes key = testing::OracleKey("length");
  const struct {
    std::int32_t length;
    bool processed;
  } kCases[] = {
      {0, false},  {-16, false}, {1, false}, {15, false}, {17, false},
      {40, false}, {16, true},   {32, true}, {80, true},
  };
  // A length that is not a positive multiple of 16 changes nothing at all: 40 is not rounded down
  // to 32. The buffer has 96 bytes, so even the longest accepted length, 80, leaves a tail to
  // check.
  for (const auto& c : kCases) {
    for (int mode : {kCipherEncipher, kCipherDecipher}) {
      SCOPED_TRACE(::testing::Message() << "length " << c.length << ", mode " << mode);
      Bytes buffer = original;
      CipherBuffer(mode, buffer.data(), c.length, "length");
      if (!c.processed) {
        EXPECT_EQ(buffer, original);
        continue;
      }
      const auto split = original.begin() + c.length;
      EXPECT_EQ(
          Bytes(buffer.begin(), buffer.begin() + c.length),
          testing::OracleAesEcb(mode == kCipherEncipher, key, Bytes(original.begin(), split)));
      EXPECT_TRUE(std::equal(split, original.end(), buffer.begin() + c.length))
          << "bytes past the length were touched";
    }
  }
}

TEST(CipherBufferTest, OtherModesLeaveTheBufferUnchanged) {
  std::mt19937 rng(3);
  const Bytes original = RandomBytes(rng, 32);
  for (int mode : {0, 3, -1}) {
    EXPECT_EQ(Ciphered(mode, original, "key"), original) << "mode " << mode;
  }
}

// Only the text before the first zero byte counts, and of it only the first 16 bytes, padded
// with blanks.
TEST(CipherBufferTest, KeyFormingRules) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the bytes after an embedded zero. Without it the view would stop at the
  // zero and the row would compare a text with itself.
  const struct {
    std::string_view a;
    std::string_view b;
    bool same;
  } kCases[] = {
      {"0123456789abcdef", "0123456789abcdefX", true},
      {"0123456789abcdef", "0123456789abcdef\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b", true},
      {"0123456789abcdefghijklmn", "0123456789abcdefGHIJKLMN", true},
      {"abc", "abc             ", true},
      {"abc", "abc                     ", true},
      {"", "                ", true},
      {"", "\0ignored"sv, true},
      {"ab", "ab\0xyz"sv, true},
      {"0123456789abcdef", "0123456789abcdeF", false},
      {"abc", "abc!", false},
      {"", "               !", false},
  };
  std::mt19937 rng(16);
  const Bytes plaintext = RandomBytes(rng, 64);
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "'" << c.a << "' vs '" << c.b << "'");
    const Bytes from_a = Ciphered(kCipherEncipher, plaintext, c.a);
    const Bytes from_b = Ciphered(kCipherEncipher, plaintext, c.b);
    if (c.same) {
      EXPECT_EQ(from_a, from_b);
    } else {
      EXPECT_NE(from_a, from_b);
    }
    // Guards the rows that expect equality, which would also pass if neither call had changed the
    // buffer.
    EXPECT_NE(from_a, plaintext);
  }
}

TEST(CipherBufferTest, EqualBlocksEncipherEqually) {
  const Bytes a = FromHex("000102030405060708090a0b0c0d0e0f");
  const Bytes b = FromHex("0f0e0d0c0b0a09080706050403020100");
  Bytes plaintext;
  // The order a, a, b, a puts equal blocks both side by side and apart, so any chaining between
  // blocks or dependence on position would show.
  for (const Bytes* block : {&a, &a, &b, &a})
    plaintext.insert(plaintext.end(), block->begin(), block->end());

  const Bytes ciphertext = Ciphered(kCipherEncipher, plaintext, "ecb");
  EXPECT_EQ(Block(ciphertext, 0), Block(ciphertext, 1));
  EXPECT_EQ(Block(ciphertext, 0), Block(ciphertext, 3));
  EXPECT_NE(Block(ciphertext, 0), Block(ciphertext, 2));
  EXPECT_NE(Block(ciphertext, 0), Block(plaintext, 0));
}

// The table engine always; AES-NI and VAES where this CPU has them.
std::vector<CipherEngine> AvailableEngines() {
  std::vector<CipherEngine> engines;
  for (CipherEngine engine : {CipherEngine::kTable, CipherEngine::kAesNi, CipherEngine::kVaes}) {
    if (CipherEngineAvailable(engine)) engines.push_back(engine);
  }
  return engines;
}

// Every engine against each other and against the independent AES, on random text keys (any length,
// so both the padded and the cut key forms) and random buffers of 1 to 70 blocks (so the AES-NI
// engines run whole groups of 8 or 16 blocks and the blocks left over). The table engine is forced,
// so it stays tested on machines where AES-NI would be chosen.
TEST(TextKeyCipherTest, EnginesAgreeWithEachOtherAndAnIndependentAes) {
  const std::vector<CipherEngine> engines = AvailableEngines();
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> key_length(0, 30), blocks(1, 70);
  for (int trial = 0; trial < 200; ++trial) {
    const Bytes text_bytes = RandomBytes(rng, static_cast<std::size_t>(key_length(rng)), 1);
    const std::string text(text_bytes.begin(), text_bytes.end());
    const Bytes plaintext = RandomBytes(rng, 16 * static_cast<std::size_t>(blocks(rng)));
    const Bytes key = testing::OracleKey(text);
    const Bytes expected = testing::OracleAesEcb(true, key, plaintext);
    for (CipherEngine engine : engines) {
      SCOPED_TRACE(static_cast<int>(engine));
      const TextKeyCipher encipher(kCipherEncipher, text, engine);
      const TextKeyCipher decipher(kCipherDecipher, text, engine);
      // Confirms that the requested engine is really the one in use; a silent fallback would leave
      // the others untested while the results still matched.
      ASSERT_EQ(encipher.engine(), engine);
      Bytes buffer = plaintext;
      encipher.Apply(buffer.data(), buffer.size());
      ASSERT_EQ(buffer, expected) << "trial " << trial;
      decipher.Apply(buffer.data(), buffer.size());
      ASSERT_EQ(buffer, plaintext) << "trial " << trial;
      // One key, many buffers, at any offset: each block is enciphered on its own.
      encipher.Apply(buffer.data() + 16, buffer.size() - 16);
      // The buffer was plaintext again before the last call, so its first block must still be
      // plaintext and the rest must match the earlier ciphertext. With a single block that call
      // gets length 0, and the second comparison covers an empty range.
      EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 16, plaintext.begin()));
      EXPECT_TRUE(std::equal(buffer.begin() + 16, buffer.end(), expected.begin() + 16));
    }
  }
}

TEST(TextKeyCipherTest, FollowsTheLengthAndModeRulesOnEveryEngine) {
  const std::vector<CipherEngine> engines = AvailableEngines();
  std::mt19937 rng(7);
  const Bytes original = RandomBytes(rng, 48);
  for (CipherEngine engine : engines) {
    // The 40 case holds two whole blocks, so it catches an engine that processes those and skips
    // only the remainder.
    for (std::size_t length : {0, 1, 15, 17, 40}) {
      Bytes buffer = original;
      TextKeyCipher(kCipherEncipher, "rules", engine).Apply(buffer.data(), length);
      EXPECT_EQ(buffer, original) << length;
    }
    Bytes buffer = original;
    // The length is a valid 48 bytes here, so only the unknown mode can be what keeps the buffer
    // unchanged.
    TextKeyCipher(3, "rules", engine).Apply(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, original) << "mode 3";
  }
}

}  // namespace
}  // namespace kestrune
