#include "embedded/storage/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

#include "embedded/Error.h"

namespace embedded {

void ThrowFileError(const std::string& path) {
  const std::string reason = std::generic_category().message(errno);
  throw Error(Code::FileError, "Cannot use '" + path + "': " + reason);
}

File OpenFile(const std::string& path, int flags) {
  File file(open(path.c_str(), flags | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!file) ThrowFileError(path);
  return file;
}

namespace {

constexpr std::string_view kNamedPrefix = "kestrune-rows-";

[[noreturn]] void CannotMakeTemporaryFile(const std::string& where, int error) {
  if (error == ENOSPC || error == EDQUOT) throw Error(Code::DiskFull, "The temporary folder is full");
  const std::string reason = std::generic_category().message(error);
  throw Error(Code::FileError, "Cannot make a temporary file in '" + where + "': " + reason);
}

/// Of the named files, one that a process made may outlive it if it ended before it took the name away. Such
/// a name may go at any time, as every file of this kind is used only by its descriptor. A process looks once
/// in each folder that it uses.
void RemoveLeftovers(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> cleared;
  if (const std::lock_guard lock(mutex); !cleared.insert(folder).second) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
  if (!listing) return;
  while (const dirent* entry = readdir(listing.get())) {
    struct stat status;
    if (std::string_view(entry->d_name).starts_with(kNamedPrefix) &&
        fstatat(dirfd(listing.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid == geteuid())
      unlinkat(dirfd(listing.get()), entry->d_name, 0);
  }
}

}  // namespace

std::string TemporaryFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    const char* named = std::getenv("TMPDIR");
    CannotMakeTemporaryFile(named ? named : "the temporary folder", error.value());
  }
  return folder;
}

File OpenNamelessFile() {
  const std::string folder = TemporaryFolder();
  RemoveLeftovers(folder);
  File file(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (file) return file;
  // Some file systems know no such files; a name that is gone at once is nearly as good, and a process that
  // ends in between leaves its name to the next one that comes here.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) CannotMakeTemporaryFile(folder, errno);
  std::string path = folder + '/' + std::string(kNamedPrefix) + "XXXXXX";
  file = File(mkostemp(path.data(), O_CLOEXEC));
  if (!file) CannotMakeTemporaryFile(folder, errno);
  unlink(path.c_str());
  return file;
}

void WriteAt(const File& file, std::span<const char> bytes, std::int64_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = pwrite(file.Get(), bytes.data(), bytes.size(), offset);
    if (written <= 0) {
      if (written < 0 && errno == EINTR) continue;
      if (written == 0 || errno == ENOSPC) throw Error(Code::DiskFull, "The temporary folder is full");
      ThrowFileError("a temporary file");
    }
    bytes = bytes.subspan(written);
    offset += written;
  }
}

void ReadAt(const File& file, std::span<char> bytes, std::int64_t offset) {
  while (!bytes.empty()) {
    const ssize_t read = pread(file.Get(), bytes.data(), bytes.size(), offset);
    if (read <= 0) {
      if (read < 0 && errno == EINTR) continue;
      if (read == 0) throw Error(Code::FileError, "A temporary file has lost its end");
      ThrowFileError("a temporary file");
    }
    bytes = bytes.subspan(read);
    offset += read;
  }
}

}  // namespace embedded
