// A handle of the system (a file descriptor, a file or search handle, a
// converter) that is closed on every way out of the routine that holds it.
// Private to the platform layer.
#pragma once

#include <utility>

// Traits give the handle's type, its invalid value and how it is closed:
//   using Native = ...;  static Native Invalid();  static bool Close(Native);
template <typename Traits>
class UniqueHandle {
 public:
  using Native = typename Traits::Native;

  UniqueHandle() = default;
  explicit UniqueHandle(Native handle) : handle_(handle) {}
  ~UniqueHandle() {
    if (IsOpen()) Traits::Close(handle_);
  }
  UniqueHandle(UniqueHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, Traits::Invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      if (IsOpen()) Traits::Close(handle_);
      handle_ = std::exchange(other.handle_, Traits::Invalid());
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  bool IsOpen() const { return handle_ != Traits::Invalid(); }
  Native Get() const { return handle_; }
  // Closes now, so that an error the close reports (a delayed write's) is
  // seen; false when the system reports one. A handle not open is left alone.
  bool Close() { return !IsOpen() || Traits::Close(std::exchange(handle_, Traits::Invalid())); }
  // Hands the handle over to whoever closes it now; this one is no longer open.
  Native Release() { return std::exchange(handle_, Traits::Invalid()); }

 private:
  Native handle_ = Traits::Invalid();
};
