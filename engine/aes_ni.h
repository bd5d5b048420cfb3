// The AES-NI block routines behind TextKeyCipher on x86-64, 128-bit and (VAES) 256-bit wide.
// Internal to the engine.
// Round keys are the standard's byte order (not the table path's big-endian words), 16 bytes
// per round key, kept by the caller. Stateless and thread-safe. On other machines and where
// the CPU lacks the instructions, AesNiSupported() is false and nothing else may be called.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrune::aes_internal {

// True on x86-64 when the CPU has AES-NI and SSE4.1.
bool AesNiSupported();

// `blocks` 16-byte blocks in place under `rounds` + 1 round keys. Encryption takes the
// standard schedule; decryption the equivalent inverse cipher's (reversed, InvMixColumns on
// the middle keys), as ExpandDecryptKey forms it.
void AesNiEncryptBlocks(const std::uint8_t* round_keys, int rounds, std::uint8_t* data,
                        std::size_t blocks);
void AesNiDecryptBlocks(const std::uint8_t* round_keys, int rounds, std::uint8_t* data,
                        std::size_t blocks);

// True when the CPU also has VAES and AVX2: two blocks per instruction.
bool VaesSupported();
void VaesEncryptBlocks(const std::uint8_t* round_keys, int rounds, std::uint8_t* data,
                       std::size_t blocks);
void VaesDecryptBlocks(const std::uint8_t* round_keys, int rounds, std::uint8_t* data,
                       std::size_t blocks);

}  // namespace kestrune::aes_internal
