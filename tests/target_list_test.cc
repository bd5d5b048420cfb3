/*
 * Tests the target list's limit and its states: absent, fresh, filled and cut. A refused append
 * marks the list as cut, and ResetTargetList makes it present, empty and uncut again.
 */
#include "batch/target_list.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(TargetListTest, HoldsAMillionEntriesAndRefusesTheNext) {
  TargetList targets;
  targets.ResetTargetList();
  // Each entry is its own index as text, so the last one, at 999,999, shows that order and content
  // survived the growth.
  for (std::int32_t i = 0; i < kTargetListCapacity; ++i) {
    ASSERT_TRUE(targets.AppendTarget(std::to_string(i)));
  }
  EXPECT_EQ(targets.count(), 1'000'000);
  EXPECT_FALSE(targets.was_cut());
  EXPECT_FALSE(targets.AppendTarget("one more"));
  EXPECT_TRUE(targets.was_cut());
  EXPECT_EQ(targets.count(), 1'000'000);
  EXPECT_EQ(targets[999'999], "999999");
}

TEST(TargetListTest, ClearLeavesItAbsentAndResetStartsAfresh) {
  // A small capacity lets the fourth append further down overflow the list. A new list is absent
  // until its first reset.
  TargetList targets(3);
  EXPECT_FALSE(targets.present());
  EXPECT_EQ(targets.FirstEntry(), nullptr);

  targets.ResetTargetList();
  EXPECT_TRUE(targets.present());
  EXPECT_EQ(targets.FirstEntry(), nullptr) << "a fresh list has no first entry";
  ASSERT_TRUE(targets.AppendTarget("/a"));
  ASSERT_TRUE(targets.AppendTarget("/b"));
  EXPECT_EQ(*targets.FirstEntry(), "/a");

  targets.ClearTargetList();
  EXPECT_FALSE(targets.present());
  EXPECT_EQ(targets.count(), 0);
  EXPECT_EQ(targets.FirstEntry(), nullptr);

  targets.ResetTargetList();
  for (const char* path : {"1", "2", "3", "4"}) (void)targets.AppendTarget(path);
  EXPECT_TRUE(targets.was_cut());
  targets.ResetTargetList();
  EXPECT_FALSE(targets.was_cut()) << "a new selection forgets the cut";
}

}  // namespace
}  // namespace kestrune
