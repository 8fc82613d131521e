#include "platform/windows/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace win {

bool ShellOpen(const std::string& target) {
  std::string opener = "xdg-open";
  std::string argument = target.starts_with('-') ? "./" + target : target;  // A file, not an option.
  const std::array<char*, 3> arguments = {opener.data(), argument.data(), nullptr};

  // A child starts the opener and ends at once, so the opener is an orphan that nobody here has to reap.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    closefrom(STDERR_FILENO + 1);
    _exit(posix_spawnp(nullptr, opener.c_str(), nullptr, nullptr, arguments.data(), environ) != 0);
  }
  int status = 0;
  TEMP_FAILURE_RETRY(waitpid(child, &status, 0));
  return status == 0;
}

}  // namespace win
