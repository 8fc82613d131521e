#include "embedded/engine/RuntimeFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "embedded/Error.h"

namespace embedded {
namespace {

std::string FolderPath() {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  if (base && *base == '/') return std::string(base) + "/kestrune";
  return "/tmp/kestrune-" + std::to_string(geteuid());
}

}  // namespace

RuntimeFolder::RuntimeFolder() : FPath(FolderPath()) {
  if (mkdir(FPath.c_str(), S_IRWXU) != 0 && errno != EEXIST) ThrowFileError(FPath);
  FLock = OpenFile(FPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  struct stat status {};
  if (fstat(FLock.Get(), &status) != 0) ThrowFileError(FPath);
  if (status.st_uid != geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw Error(Code::PermissionDenied, "The run-time folder '" + FPath + "' is not private to this user");
  while (flock(FLock.Get(), LOCK_EX) != 0)
    if (errno != EINTR) ThrowFileError(FPath);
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
