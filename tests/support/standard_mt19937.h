// An independent continuation of a Mt19937 for tests: libstdc++'s std::mt19937 loaded with the
// same state words and position, so twist and tempering are checked against another implementation.
#pragma once

#include <random>

#include "keys/mt19937.h"

namespace kestrune::testing {

// A std::mt19937 whose outputs are those `generator` would give next. Reads libstdc++'s textual
// form (the 624 words, then the position); throws if it is refused.
std::mt19937 StandardMt19937From(const Mt19937& generator);

}  // namespace kestrune::testing
