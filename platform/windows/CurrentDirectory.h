#pragma once

#include <string>
#include <system_error>

#include "platform/windows/Descriptor.h"

namespace win {

/// Puts the process's current directory back at the end of a scope. Threads take turns at such scopes, so
/// none saves a directory that another has only borrowed; one thread may nest them. Both also hold between
/// the copies of this class that separate libraries bring into one process.
class CurrentDirectoryScope {
 public:
  CurrentDirectoryScope();
  ~CurrentDirectoryScope();

  [[nodiscard]] std::error_code Change(const std::string& folder);

 private:
  Descriptor FTurn;  ///< Empty in a nested scope.
  Descriptor FSaved;
  std::error_code FSaveError;
};

}  // namespace win
