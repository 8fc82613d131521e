#pragma once

#include <memory>
#include <string>
#include <system_error>

namespace win {

/// Puts the process's current directory back at the end of a scope. Threads take turns at such scopes, so
/// none saves a directory that another has only borrowed; one thread may nest them.
class CurrentDirectoryScope {
 public:
  CurrentDirectoryScope();
  ~CurrentDirectoryScope();

  [[nodiscard]] std::error_code Change(const std::string& folder);

 private:
  struct State;
  std::unique_ptr<State> FState;
};

}  // namespace win
