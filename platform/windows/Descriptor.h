#pragma once

#include <unistd.h>

#include <utility>

namespace win {

/// Owns an open file descriptor; empty by default, and when made from the result of a failed call.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : FNumber(number) {}
  Descriptor(Descriptor&& other) noexcept : FNumber(std::exchange(other.FNumber, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(FNumber, other.FNumber);
    return *this;
  }
  ~Descriptor() {
    if (*this) close(FNumber);
  }

  explicit operator bool() const { return FNumber >= 0; }
  int Get() const { return FNumber; }

  /// For a caller that has to know whether closing failed. It is empty afterwards either way.
  bool Close() { return close(std::exchange(FNumber, -1)) == 0; }

 private:
  int FNumber = -1;
};

}  // namespace win
