// GeneratePassword: the 30-character passwords offered to the user, each character drawn
// uniformly from a 36-character alphabet with bytes from the Env's cryptographic random source.
// Keeps no state between passwords; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/env.h"
#include "platform/secure_wipe.h"
#include "platform/status.h"

namespace kestrune {

inline constexpr std::size_t kGeneratedPasswordLength = 30;
// Index 0-25 capitals, 26-35 digits.
inline constexpr std::string_view kPasswordAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Sets *password to kGeneratedPasswordLength characters of kPasswordAlphabet. A random byte
// below 252 (the largest multiple of 36 that fits in a byte) gives kPasswordAlphabet[byte % 36];
// a larger byte is dropped and another drawn, so every character is equally likely. Random
// bytes are asked for only as many as characters are still missing, so none goes unused.
// When the random source fails, returns its failure and leaves *password as it was: no weaker
// source stands in for it.
[[nodiscard]] Status GeneratePassword(Env& env, SecretText* password);

// The same with the random bytes from `random_bytes`, which fills its buffer or fails (for a
// front end with a random source of its own, such as the browser's).
using RandomBytesSource = std::function<Status(std::uint8_t* bytes, std::size_t size)>;
[[nodiscard]] Status GeneratePassword(const RandomBytesSource& random_bytes, SecretText* password);

}  // namespace kestrune
