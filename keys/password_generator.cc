/*
 * Builds a password by rejection sampling, asking the random source again until enough bytes have
 * been accepted.
 */
#include "keys/password_generator.h"

#include <array>
#include <cstdint>

namespace kestrune {

Status GeneratePassword(Env& env, SecretText* password) {
  return GeneratePassword(
      [&env](std::uint8_t* bytes, std::size_t size) { return env.RandomBytes(bytes, size); },
      password);
}

Status GeneratePassword(const RandomBytesSource& random_bytes, SecretText* password) {
  constexpr std::size_t kAlphabetSize = kPasswordAlphabet.size();
  // 256 / 36 is 7, and 7 * 36 is 252. Without this bound, bytes 252 to 255 would make A to D
  // likelier than the rest.
  constexpr std::size_t kAcceptedBelow = 256 / kAlphabetSize * kAlphabetSize;
  std::array<char, kGeneratedPasswordLength> text;
  std::array<std::uint8_t, kGeneratedPasswordLength> random;
  std::size_t filled = 0;
  Status status;
  while (filled < text.size()) {
    // At most this many characters are added per round, so `text` cannot overrun.
    const std::size_t wanted = text.size() - filled;
    status = random_bytes(random.data(), wanted);
    if (!status.ok()) break;
    for (std::size_t i = 0; i < wanted; ++i) {
      if (random[i] < kAcceptedBelow) text[filled++] = kPasswordAlphabet[random[i] % kAlphabetSize];
    }
  }
  // A failure may come after some characters were drawn; they are discarded, and both buffers are
  // wiped either way.
  if (status.ok()) *password = SecretText(std::string_view(text.data(), text.size()));
  SecureWipe(text.data(), text.size());
  SecureWipe(random.data(), random.size());
  return status;
}

}  // namespace kestrune
