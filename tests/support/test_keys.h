// The header keys tests seal files under: the test installation's own, and a second one for
// tests that show what a file sealed under another key does here.
#pragma once

namespace kestrune::testing {

// The header key of the test installation. Not the built-in default, so a path that ignores
// the key it is given is caught.
inline constexpr char kTestHeaderKey[] = "Testhdrk";
// A header key other than kTestHeaderKey.
inline constexpr char kOtherHeaderKey[] = "Otherkey";

}  // namespace kestrune::testing
