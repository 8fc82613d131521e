#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "embedded/storage/File.h"

namespace embedded {

/// How long to wait for the run-time folder's lock, and how: `pause(until)` returns by then or sooner, and
/// throws when the wait is to end at once.
struct LockWait {
  std::chrono::milliseconds timeout;
  std::function<void(std::chrono::steady_clock::time_point until)> pause;

  /// A sleep as long as a connection's lock timeout by default, which nothing cuts short.
  static LockWait Default();
};

/// The private folder in which one user's processes meet, locked against all other threads and processes for
/// as long as this object lives. The lock dies with its holder.
class RuntimeFolder {
 public:
  /// Creates the folder when it is missing. Throws when anybody else could write to it, and `Code::Locked`
  /// when the lock is still held by another at the end of the wait: a holder may have been stopped.
  explicit RuntimeFolder(const LockWait& wait = LockWait::Default());
  ~RuntimeFolder();

  std::string PathOf(std::string_view name) const { return FPath + '/' + std::string(name); }

  /// The paths of the files whose names begin with `prefix`, in order.
  std::vector<std::string> List(std::string_view prefix) const;

 private:
  std::string FPath;
  File FLock;
};

}  // namespace embedded
