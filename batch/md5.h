// Md5Digest: the MD5 message digest of RFC 1321, used to key the path set by a path's bytes.
// Not for security. Pure and thread-safe: no state outlives a call, nothing is kept of the input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrune {

inline constexpr std::size_t kMd5DigestBytes = 16;

// The 16-byte digest of `bytes` (any bytes, any length), in the order RFC 1321 prints it.
std::array<std::uint8_t, kMd5DigestBytes> Md5Digest(std::string_view bytes);

}  // namespace kestrune
