#include "embedded/engine/RuntimeFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "embedded/Error.h"
#include "embedded/connection/Options.h"

namespace embedded {
namespace {

using Clock = std::chrono::steady_clock;

/// A holder keeps the lock only for a moment, and takes it again soon when it is busy, so a waiter has to
/// look often to find it free.
constexpr std::chrono::milliseconds kPause{1};

std::string FolderPath() {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  if (base && *base == '/') return std::string(base) + "/kestrune";
  return "/tmp/kestrune-" + std::to_string(geteuid());
}

}  // namespace

LockWait LockWait::Default() {
  return {Options().GetLockTimeout(), [](Clock::time_point until) { std::this_thread::sleep_until(until); }};
}

RuntimeFolder::RuntimeFolder(const LockWait& wait) : FPath(FolderPath()) {
  if (mkdir(FPath.c_str(), S_IRWXU) != 0 && errno != EEXIST) ThrowFileError(FPath);
  FLock = OpenFile(FPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  struct stat status {};
  if (fstat(FLock.Get(), &status) != 0) ThrowFileError(FPath);
  if (status.st_uid != geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw Error(Code::PermissionDenied, "The run-time folder '" + FPath + "' is not private to this user");
  // Not a wait without limit: a holder that is stopped, in a debugger or by a signal, would hold up every
  // other process of the user.
  const Clock::time_point deadline = Clock::now() + wait.timeout;
  while (flock(FLock.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) ThrowFileError(FPath);
    const Clock::time_point now = Clock::now();
    if (now >= deadline)
      throw Error(Code::Locked, "Another process holds the run-time folder '" + FPath +
                                    "' for longer than the lock timeout; it may have been stopped");
    wait.pause(std::min(deadline, now + kPause));
  }
}

// Closing would not do: a child that another thread has forked meanwhile shares the descriptor.
RuntimeFolder::~RuntimeFolder() { flock(FLock.Get(), LOCK_UN); }

std::vector<std::string> RuntimeFolder::List(std::string_view prefix) const {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(FPath))
    if (entry.path().filename().string().starts_with(prefix)) paths.push_back(entry.path());
  std::ranges::sort(paths);
  return paths;
}

}  // namespace embedded
