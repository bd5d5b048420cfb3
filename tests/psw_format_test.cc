/*
 * Checks the .psw layout and the path rules against fixed expectations. Headers are sealed under a
 * key and read back by an oracle that does not share the engine's cipher, which pins the bytes,
 * and by UnsealHeader, which pins the round trip. The size checks tie a plain length to the
 * file's: 80 header bytes, the whole 256-byte chunks, then the padded tail. The tests share no
 * changing state and may run in any order.
 */
#include "engine/psw_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/cipher_oracle.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

using testing::Bytes;
using testing::kOtherHeaderKey;
using testing::kTestHeaderKey;

TEST(PswFormatTest, FileSizeFollowsChunksAndPaddedTail) {
  struct Case {
    std::int64_t original;
    std::int64_t expected;
  };
  // R = 0: no tail; R = 16: a whole block of zeros is added; R = 255: a full 256-byte tail.
  const Case cases[] = {{1, 96},    {15, 96},   {16, 112},  {255, 336},
                        {256, 336}, {257, 352}, {272, 368}, {4096, 80 + 4096}};
  // A remainder R above 0 takes (R / 16 + 1) * 16 tail bytes. For 272, one chunk leaves R = 16, so
  // the file has 80 + 256 + 32 = 368 bytes.
  for (const Case& c : cases) {
    EXPECT_EQ(ProtectedFileSize(c.original), c.expected) << c.original;
  }
  EXPECT_EQ(TailBytes(0), 0u);
  EXPECT_EQ(TailBytes(10), 16u);
  EXPECT_EQ(TailBytes(16), 32u);
  EXPECT_EQ(TailBytes(255), 256u);
}

TEST(PswFormatTest, SealedHeaderIsTheLayoutUnderTheHeaderKey) {
  FileHeader header = MakeFileHeader(0x0102030405060708, kNoDeadline, "secret", "master");
  SealedHeader sealed = SealHeader(header, kTestHeaderKey);

  // Read back by OpenSSL, not by our own cipher.
  testing::OracleHeader oracle =
      testing::OracleUnsealHeader(Bytes(sealed.begin(), sealed.end()), kTestHeaderKey);
  EXPECT_EQ(oracle.original_size, 0x0102030405060708);
  EXPECT_EQ(oracle.raw[0], 0x08) << "little-endian size";
  EXPECT_EQ(oracle.deadline, "99991231");
  EXPECT_EQ(oracle.password, "secret");
  EXPECT_EQ(oracle.master_key, "master");
  // The text fields are 32 bytes each, at 16 and 48. Six letters are used in both, and the rest
  // must be zero.
  for (std::size_t i = 16 + 6; i < 48; ++i) EXPECT_EQ(oracle.raw[i], 0) << i;
  for (std::size_t i = 48 + 6; i < 80; ++i) EXPECT_EQ(oracle.raw[i], 0) << i;

  FileHeader back = UnsealHeader(sealed, kTestHeaderKey);
  EXPECT_EQ(back.original_size, header.original_size);
  EXPECT_EQ(back.deadline, header.deadline);
  EXPECT_EQ(back.password, header.password);
  EXPECT_EQ(back.master_key, header.master_key);
}

TEST(PswFormatTest, NoMasterKeyLeavesTheFieldAllZero) {
  SealedHeader sealed = SealHeader(MakeFileHeader(5, "20270101", "pw", ""), kTestHeaderKey);
  testing::OracleHeader oracle =
      testing::OracleUnsealHeader(Bytes(sealed.begin(), sealed.end()), kTestHeaderKey);
  EXPECT_EQ(oracle.deadline, "20270101");
  EXPECT_EQ(Bytes(oracle.raw.begin() + 48, oracle.raw.end()), Bytes(32, 0));
}

// Unsealing under a wrong key still returns a header, so a caller has to judge the fields
// themselves.
TEST(PswFormatTest, AnotherHeaderKeyUnsealsToMeaninglessFields) {
  SealedHeader sealed = SealHeader(MakeFileHeader(300, kNoDeadline, "pw", ""), kTestHeaderKey);
  FileHeader other = UnsealHeader(sealed, kOtherHeaderKey);
  EXPECT_NE(other.original_size, 300);
  EXPECT_NE(FileHeader::FieldText(other.password), "pw");
}

TEST(PswFormatTest, FieldTextStopsAtTheFieldsEnd) {
  // No zero byte ends this field, so FieldText has to stop at 32 bytes by itself.
  TextField full;
  full.fill('A');
  EXPECT_EQ(FileHeader::FieldText(full), std::string(32, 'A'));
  TextField with_terminator{};
  std::memcpy(with_terminator.data(), "ab\0cd", 5);
  EXPECT_EQ(FileHeader::FieldText(with_terminator), "ab");
  // 31 characters are the longest that fit, which leaves one byte for a closing zero.
  EXPECT_TRUE(FitsTextField(std::string(31, 'x')));
  EXPECT_FALSE(FitsTextField(std::string(32, 'x')));
}

TEST(PswFormatTest, ProtectedPathRuleAndNames) {
  struct Case {
    const char* path;
    bool is_protected;
  };
  // The ending matches in either case, but it needs a name before it: ".psw" alone is not
  // protected.
  const Case cases[] = {
      {"a.psw", true}, {"/d/x.txt.psw", true}, {"/d/X.PSW", true},   {"/d/x.Psw", true},
      {".psw", false}, {"a.ps", false},        {"/d/x.pswx", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsProtectedPath(c.path), c.is_protected) << c.path;

  EXPECT_EQ(ProtectedPathFor("/d/Report.TXT"), "/d/Report.TXT.psw");
  EXPECT_EQ(RestoredPathFor("/d/a.txt.psw"), "/d/a.txt");
  EXPECT_EQ(RestoredPathFor("/d/X.PSW"), "/d/X");
  EXPECT_EQ(RestoredPathFor("/d.e/f\xE3\x83\x95.psw"), "/d.e/f\xE3\x83\x95");
}

}  // namespace
}  // namespace kestrune
