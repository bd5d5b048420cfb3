#include "platform/secure_wipe.h"

#include <cstring>

namespace kestrune {

void SecureWipe(void* bytes, std::size_t size) {
  if (size == 0) return;
  std::memset(bytes, 0, size);
  // The compiler must assume the bytes are read here, so it cannot drop the stores as dead
  // (which it may do to a plain std::memset or std::fill before a free or a return).
  asm volatile("" : : "r"(bytes) : "memory");
}

void SecureWipe(std::string& text) {
  text.resize(text.capacity());
  SecureWipe(text.data(), text.size());
  text.clear();
}

void SecureWipe(std::wstring& text) {
  text.resize(text.capacity());
  SecureWipe(text.data(), text.size() * sizeof(wchar_t));
  text.clear();
}

SecretText& SecretText::operator=(const SecretText& other) {
  if (this != &other) {
    SecureWipe(text_);
    text_ = other.text_;
  }
  return *this;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    SecureWipe(text_);
    text_ = other.text_;
    SecureWipe(other.text_);
  }
  return *this;
}

}  // namespace kestrune
