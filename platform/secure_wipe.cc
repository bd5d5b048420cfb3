#include "platform/secure_wipe.h"

namespace kestrune {

void SecureWipe(void* bytes, std::size_t size) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
  while (size-- > 0) *p++ = 0;
}

void SecureWipe(std::string& text) {
  text.resize(text.capacity());
  SecureWipe(text.data(), text.size());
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
