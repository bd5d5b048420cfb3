// PasswordGenerator: the 30-character passwords offered to the user, drawn from MT19937 seeded
// by a local date and time. One per process, owned by the front end; not thread-safe, used from
// one thread. Not cryptographic: the seed is the time to the second.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/secure_wipe.h"
#include "keys/mt19937.h"

namespace kestrune {

inline constexpr std::size_t kGeneratedPasswordLength = 30;
// Index 0-25 capitals, 26-35 digits.
inline constexpr std::string_view kPasswordAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

class PasswordGenerator {
 public:
  // Until seeded, passwords come from the sequence of InitGenRand(kMt19937DefaultSeed).
  PasswordGenerator() = default;

  // Restarts the sequence from InitByArray of the six numbers in this order, each taken as
  // an unsigned 32-bit word (a negative number wraps).
  void SeedPasswordGenerator(int year, int month, int day, int hour, int minute, int second);

  // The next kGeneratedPasswordLength outputs, each mapped to kPasswordAlphabet[output % 36].
  // Successive calls continue one sequence; it is never reseeded here.
  SecretText GeneratePassword();

 private:
  Mt19937 generator_;
};

}  // namespace kestrune
