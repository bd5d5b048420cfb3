/*
 * Checks that the built-in header key has the expected form and that a non-empty environment
 * variable takes its place.
 */
#include "engine/header_key.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "tests/support/scoped_environment.h"

namespace kestrune {
namespace {

TEST(HeaderKeyTest, BuiltInDefaultIsEightAsciiLetters) {
  std::string_view key = build::kDefaultHeaderKey;
  ASSERT_EQ(key.size(), 8u);
  for (char c : key) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << c;
}

TEST(HeaderKeyTest, EnvironmentOverridesUnlessEmpty) {
  testing::ScopedEnvironment environment;
  // Unset first, so that a value already in the shell that runs the tests cannot decide the result
  // of the default case.
  environment.Set(kHeaderKeyVariable, std::nullopt);
  EXPECT_EQ(ResolveHeaderKey(*DefaultEnv()), build::kDefaultHeaderKey);
  environment.Set(kHeaderKeyVariable, "");
  EXPECT_EQ(ResolveHeaderKey(*DefaultEnv()), build::kDefaultHeaderKey);
  environment.Set(kHeaderKeyVariable, "Groupkey");
  EXPECT_EQ(ResolveHeaderKey(*DefaultEnv()), "Groupkey");
}

}  // namespace
}  // namespace kestrune
