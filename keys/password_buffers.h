// PasswordBuffers: the encryption and decryption passwords as the window's two password boxes
// hold them, read by the worker thread as each file begins. Every member is safe from any
// thread; callers get their own SecretText copies, which stay valid after the buffers change.
#pragma once

#include <cstddef>
#include <mutex>
#include <string_view>

#include "platform/secure_wipe.h"

namespace kestrune {

// Each buffer's size with its terminator: a buffer holds at most kPasswordBufferBytes - 1 bytes.
inline constexpr std::size_t kPasswordBufferBytes = 64;
// The most a password box lets the user type; text put in from elsewhere may fill the buffer.
inline constexpr std::size_t kMaxTypedPasswordBytes = 30;

class PasswordBuffers {
 public:
  // Keep the first kPasswordBufferBytes - 1 bytes of `text` (bytes, even inside a multibyte
  // character); the old contents are wiped.
  void SetEncryptPassword(std::string_view text);
  void SetDecryptPassword(std::string_view text);

  SecretText EncryptPassword() const;
  SecretText DecryptPassword() const;

 private:
  mutable std::mutex mutex_;
  SecretText encrypt_password_;  // guarded by mutex_
  SecretText decrypt_password_;  // guarded by mutex_
};

}  // namespace kestrune
