#pragma once

#include <string>
#include <utility>

namespace embedded {

/// Throws the `Error` for the system call on `path` that has just failed.
[[noreturn]] void ThrowFileError(const std::string& path);

/// An open file descriptor, or none. Never open a database with it: closing any descriptor of a file drops
/// all of this process's SQLite locks on that file.
class File {
 public:
  File() = default;
  explicit File(int adopted) : FDescriptor(adopted) {}
  File(File&& other) noexcept : FDescriptor(std::exchange(other.FDescriptor, -1)) {}
  File& operator=(File other) noexcept {
    std::swap(FDescriptor, other.FDescriptor);
    return *this;
  }
  ~File();

  /// `flags` are those of `open`. A new file is private to the user. Throws on failure.
  static File Open(const std::string& path, int flags);

  explicit operator bool() const { return FDescriptor >= 0; }
  int Get() const { return FDescriptor; }

 private:
  int FDescriptor = -1;
};

}  // namespace embedded
