#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace test {

/// Runs `body` in another process. Start it before this one opens a database or a thread: neither survives a
/// fork.
class Process {
 public:
  explicit Process(const std::function<void()>& body);
  Process(const Process&) = delete;
  ~Process() { Kill(); }

  /// Waits for its end; true when none of its expectations failed.
  bool Succeeds();
  void Kill();
  /// Stops it as SIGSTOP does, once it has stopped, and lets it go on again.
  void Suspend();
  void Resume();

 private:
  pid_t FId;
};

/// Lets processes take turns: `Await` returns once any of them has called `Signal` with that name.
void Signal(const std::string& name);
void Await(const std::string& name);

}  // namespace test
