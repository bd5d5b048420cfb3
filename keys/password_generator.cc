#include "keys/password_generator.h"

#include <array>
#include <cstdint>

namespace kestrune {

void PasswordGenerator::SeedPasswordGenerator(int year, int month, int day, int hour, int minute,
                                              int second) {
  const std::array<std::uint32_t, 6> key = {
      static_cast<std::uint32_t>(year),   static_cast<std::uint32_t>(month),
      static_cast<std::uint32_t>(day),    static_cast<std::uint32_t>(hour),
      static_cast<std::uint32_t>(minute), static_cast<std::uint32_t>(second)};
  generator_.InitByArray(key);
}

SecretText PasswordGenerator::GeneratePassword() {
  std::array<char, kGeneratedPasswordLength> text;
  for (char& c : text) c = kPasswordAlphabet[generator_.Next() % kPasswordAlphabet.size()];
  SecretText password(std::string_view(text.data(), text.size()));
  SecureWipe(text.data(), text.size());
  return password;
}

}  // namespace kestrune
