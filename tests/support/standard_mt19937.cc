/*
 * Carries a generator's state into std::mt19937 through stream text, as the standard class has no
 * setter for raw state words and position.
 */
#include "tests/support/standard_mt19937.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace kestrune::testing {

std::mt19937 StandardMt19937From(const Mt19937& generator) {
  std::stringstream text;
  for (std::uint32_t word : generator.state()) text << word << ' ';
  text << generator.position();
  std::mt19937 standard;
  text >> standard;
  if (text.fail()) throw std::runtime_error("std::mt19937 refused the state text");
  return standard;
}

}  // namespace kestrune::testing
