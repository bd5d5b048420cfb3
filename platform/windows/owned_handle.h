// OwnedHandle: one Win32 kernel handle (file, process, token, find), closed when the owner goes.
// Move-only; used by one thread at a time.
#pragma once

#include <windows.h>

#include <utility>

namespace kestrune {

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { Reset(); }

  // False for both of Win32's "no handle" values (null and INVALID_HANDLE_VALUE).
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Gives the handle up without closing it.
  HANDLE Release() { return std::exchange(handle_, nullptr); }
  // Closes the handle now; false (with GetLastError set) when the system reports an error.
  bool Close() {
    if (!valid()) return true;
    return ::CloseHandle(std::exchange(handle_, nullptr)) != 0;
  }

 private:
  void Reset() { (void)Close(); }

  HANDLE handle_ = nullptr;
};

}  // namespace kestrune
