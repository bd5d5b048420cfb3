/*
 * Checks a pair of password buffers through their setters and getters. The cases go from
 * independent contents, through the cut at 63 bytes, to a writer thread racing a reader on one
 * object. A getter hands back a SecretText, and the checks compare its view with the text that was
 * set.
 */
#include "keys/password_buffers.h"

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(PasswordBuffersTest, TheTwoBuffersAreIndependent) {
  PasswordBuffers buffers;
  EXPECT_TRUE(buffers.EncryptPassword().empty());
  EXPECT_TRUE(buffers.DecryptPassword().empty());

  buffers.SetEncryptPassword("encrypt me");
  buffers.SetDecryptPassword("decrypt me");
  const SecretText held = buffers.EncryptPassword();
  buffers.SetEncryptPassword("replaced");
  EXPECT_EQ(held.view(), "encrypt me");  // a copy handed out keeps its text
  EXPECT_EQ(buffers.EncryptPassword().view(), "replaced");
  EXPECT_EQ(buffers.DecryptPassword().view(), "decrypt me");

  buffers.SetDecryptPassword("");
  EXPECT_TRUE(buffers.DecryptPassword().empty());
  EXPECT_EQ(buffers.EncryptPassword().view(), "replaced");
}

// A buffer keeps 63 bytes, cutting inside a two-byte CP932 character when it falls there.
TEST(PasswordBuffersTest, KeepsAtMostSixtyThreeBytes) {
  std::string long_text;
  for (int i = 0; i < 100; ++i) long_text += static_cast<char>('!' + i % 90);
  // 80 bytes in all: a cut at 63 leaves 31 whole characters and the first byte of the 32nd.
  std::string two_byte_characters;
  for (int i = 0; i < 40; ++i) two_byte_characters += "\x82\xa0";

  struct Case {
    std::string text;
    std::size_t kept;
  };
  // The explicit length 3 puts a NUL inside the text; a buffer that stopped there would keep 1
  // byte and fail.
  const Case cases[] = {
      {long_text.substr(0, kMaxTypedPasswordBytes), kMaxTypedPasswordBytes},
      {long_text.substr(0, 62), 62},
      {long_text.substr(0, 63), 63},
      {long_text.substr(0, 64), 63},
      {long_text, 63},
      {std::string("a\0b", 3), 3},
      {two_byte_characters, 63},
  };
  PasswordBuffers buffers;
  for (const Case& c : cases) {
    buffers.SetEncryptPassword(c.text);
    buffers.SetDecryptPassword(c.text);
    EXPECT_EQ(buffers.EncryptPassword().view(), c.text.substr(0, c.kept)) << c.text.size();
    EXPECT_EQ(buffers.DecryptPassword().view(), c.text.substr(0, c.kept)) << c.text.size();
  }
  // Relies on the two-byte text being the table's last case, since the buffer still holds it here.
  EXPECT_EQ(buffers.EncryptPassword().view().back(), '\x82');
}

// One thread keeps replacing both buffers while another reads them: each read is one whole
// text that was written, never a mix.
TEST(PasswordBuffersTest, ReadsDuringWritesNeverTear) {
  const std::string long_text(63, 'L');
  const std::string short_text(5, 's');
  PasswordBuffers buffers;
  // Both are filled before the writer starts, because an empty first read would count as torn.
  buffers.SetEncryptPassword(long_text);
  buffers.SetDecryptPassword(short_text);

  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      buffers.SetEncryptPassword(i % 2 == 0 ? short_text : long_text);
      buffers.SetDecryptPassword(i % 2 == 0 ? long_text : short_text);
    }
    done = true;
  });
  int reads = 0;
  int torn = 0;
  // At least 1000 rounds are read, even if the writer is done sooner. The two texts differ in
  // length and letter, so a mix of them equals neither.
  while (!done || reads < 1000) {
    for (const SecretText& read : {buffers.EncryptPassword(), buffers.DecryptPassword()}) {
      if (read.view() != long_text && read.view() != short_text) ++torn;
    }
    ++reads;
  }
  writer.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace kestrune
