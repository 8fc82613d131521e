#pragma once

#include <chrono>
#include <string>

namespace win {

/// A mutex that all processes and threads of the machine share by name. It is released with this object, or
/// when the holder's process dies.
class NamedMutex {
 public:
  explicit NamedMutex(std::string name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  /// False when the time ran out or the system refused the mutex.
  bool Wait(std::chrono::milliseconds limit);

 private:
  std::string FName;
  int FDescriptor = -1;
};

}  // namespace win
