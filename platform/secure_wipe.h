// SecureWipe clears secrets (passwords, key texts, key schedules) in a way the compiler
// cannot drop as a dead store; SecretText is a byte text that wipes itself when it goes.
// Safe from any thread; each call touches only the given bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune {

void SecureWipe(void* bytes, std::size_t size);

// Wipes the string's bytes (its whole capacity) and leaves it empty.
void SecureWipe(std::string& text);
void SecureWipe(std::wstring& text);

// A password or key text (bytes, not necessarily UTF-8). Copies are independent; every copy
// wipes its bytes when destroyed or assigned over.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text) : text_(text) {}
  SecretText(const SecretText& other) : text_(other.text_) {}
  SecretText(SecretText&& other) noexcept : text_(other.text_) { SecureWipe(other.text_); }
  SecretText& operator=(const SecretText& other);
  SecretText& operator=(SecretText&& other) noexcept;
  ~SecretText() { SecureWipe(text_); }

  std::string_view view() const { return text_; }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  friend bool operator==(const SecretText& a, const SecretText& b) { return a.text_ == b.text_; }

 private:
  std::string text_;
};

}  // namespace kestrune
