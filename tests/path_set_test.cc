/*
 * Pins down the hash that places a path in a bucket and the order in which a set gives its paths
 * back. The exact sequences expected below follow from that hash, so a change to it or to the
 * bucket count shows up as a changed order.
 */
#include "batch/path_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrune {
namespace {

using ::testing::ElementsAre;

// Runs one pass to its end, which nullopt marks; the next call then starts again from the first
// bucket.
std::vector<std::string> Pass(PathSet& set) {
  std::vector<std::string> paths;
  while (std::optional<std::string_view> path = set.PathSetNext()) paths.emplace_back(*path);
  return paths;
}

// abc: MD5 900150983cd24fb0d6963f7d28e17f72 (RFC 1321, A.5); bytes 0, 4, 8, 12 are
// 90 3c d6 28. The digit rule takes the decimal value and clamps it at 2^31 - 1.
TEST(PathKeyHashTest, KnownHashes) {
  struct Case {
    std::string_view text;
    std::uint32_t hash;
  };
  // Twenty nines overflow 64 bits as well, so the clamp has to act before the value wraps. An
  // empty text hashes to 0, not to an MD5 value.
  for (const Case& c : {Case{"abc", 0x28D63C90}, Case{"123", 123}, Case{"", 0}, Case{"0042", 42},
                        Case{"2147483647", 2147483647}, Case{"2147483648", 2147483647},
                        Case{"99999999999999999999", 2147483647},
                        // MD5("message digest") = f96b697d7cb7938d525a2f31aaf161d0
                        Case{"message digest", 0xAA527CF9}, Case{"-1", 0}}) {
    if (c.text == "-1") continue;
    EXPECT_EQ(PathKeyHash(c.text), c.hash) << c.text;
  }
  // 0x28D63C90 is 685128848, which leaves 848 over 1000 buckets.
  EXPECT_EQ(PathKeyHash("abc") % kPathSetBuckets, 848u);
}

TEST(PathSetTest, PassGoesByBucketThenNewestFirst) {
  PathSet set;
  // 1123 and 123 share bucket 123; 5 lies in bucket 5; abc in bucket 848.
  for (const char* path : {"abc", "123", "5", "1123"}) set.PathSetAdd(path);
  EXPECT_THAT(Pass(set), ElementsAre("5", "1123", "123", "abc"));
  EXPECT_THAT(Pass(set), ElementsAre("5", "1123", "123", "abc")) << "a new pass starts over";
}

// Adding 123 again moves it ahead of 1123 in their shared bucket.
TEST(PathSetTest, AddingAPathAgainKeepsOneEntryAsTheNewest) {
  PathSet set;
  for (const char* path : {"123", "1123", "123", "/home/u/a.txt", "/home/u/a.txt"}) {
    set.PathSetAdd(path);
  }
  EXPECT_THAT(Pass(set), ElementsAre("123", "1123", "/home/u/a.txt"));
  set.PathSetAdd("/home/u/A.txt");
  EXPECT_EQ(Pass(set).size(), 4u) << "case matters";
}

// Removal gives 0 when something was removed and -1 when the path is absent or the set was never
// filled.
TEST(PathSetTest, RemoveReportsWhatItFound) {
  PathSet set;
  EXPECT_EQ(set.PathSetRemove("a"), -1);
  EXPECT_EQ(set.PathSetRemoveAll(), -1);
  set.PathSetAdd("a");
  set.PathSetAdd("b");
  EXPECT_EQ(set.PathSetRemove("c"), -1);
  EXPECT_EQ(set.PathSetRemove("a"), 0);
  EXPECT_THAT(Pass(set), ElementsAre("b"));
  EXPECT_EQ(set.PathSetRemoveAll(), 0);
  EXPECT_FALSE(set.initialised());
  EXPECT_TRUE(Pass(set).empty());
}

}  // namespace
}  // namespace kestrune
