#pragma once

#include <chrono>
#include <string>

#include "platform/windows/Descriptor.h"

namespace win {

/// A mutex that all processes and threads of the machine share by name. It is released with this object, or
/// when the holder's process dies.
class NamedMutex {
 public:
  explicit NamedMutex(std::string name) : FName(std::move(name)) {}

  /// False when the time ran out or the system refused the mutex.
  bool Wait(std::chrono::milliseconds limit);

 private:
  std::string FName;
  Descriptor FHeld;
};

}  // namespace win
