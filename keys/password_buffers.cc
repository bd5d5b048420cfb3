/*
 * Keeps two passwords under one mutex. Setters cut and copy the text before locking, so the lock
 * covers just the move; getters copy while holding it, so a reader gets the old password or the
 * new one, never a mixture.
 */
#include "keys/password_buffers.h"

#include <utility>

namespace kestrune {
namespace {

SecretText Buffered(std::string_view text) {
  return SecretText(text.substr(0, kPasswordBufferBytes - 1));
}

}  // namespace

void PasswordBuffers::SetEncryptPassword(std::string_view text) {
  SecretText buffered = Buffered(text);
  std::lock_guard lock(mutex_);
  encrypt_password_ = std::move(buffered);
}

void PasswordBuffers::SetDecryptPassword(std::string_view text) {
  SecretText buffered = Buffered(text);
  std::lock_guard lock(mutex_);
  decrypt_password_ = std::move(buffered);
}

SecretText PasswordBuffers::EncryptPassword() const {
  std::lock_guard lock(mutex_);
  return encrypt_password_;
}

SecretText PasswordBuffers::DecryptPassword() const {
  std::lock_guard lock(mutex_);
  return decrypt_password_;
}

}  // namespace kestrune
