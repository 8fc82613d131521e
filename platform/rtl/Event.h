#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vcl {

/// A signal between threads. It is not set at first, and stays set once it is.
class TEvent {
 public:
  void SetEvent() {
    const std::lock_guard lock(FMutex);
    FSignalled = true;
    FChanged.notify_all();
  }

  /// False when the time ran out.
  bool WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, limit, [this] { return FSignalled; });
  }

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FSignalled = false;
};

}  // namespace vcl
