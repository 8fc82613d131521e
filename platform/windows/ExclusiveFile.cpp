#include "platform/windows/ExclusiveFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/windows/CurrentDirectory.h"

namespace win {
namespace {

using Status = struct stat;
using ByteLock = struct flock;

/// True, too, when that can't be found out.
bool IsOpenInThisProcess(const Status& file) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; entry != end;
       entry.increment(error)) {
    Status open{};
    if (stat(entry->path().c_str(), &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino)
      return true;
  }
  return static_cast<bool>(error);
}

bool IsLocked(const Descriptor& file) {
  ByteLock whole{.l_type = F_WRLCK, .l_whence = SEEK_SET};
  return fcntl(file.Get(), F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
}

Descriptor OpenFolder(const std::string& folder) {
  const CurrentDirectoryScope turn;  // Another thread may have borrowed the current directory.
  return Descriptor(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

ExclusiveFile::~ExclusiveFile() {
  if (!FUnfinishedName.empty()) unlinkat(FFolder.Get(), FUnfinishedName.c_str(), 0);
}

bool ExclusiveFile::Create(const std::string& folder, const std::string& name) {
  FFolder = OpenFolder(folder);
  FName = name;
  if (!FFolder || !MayReplace()) return false;

  for (int attempt = 0; !FFile; ++attempt) {
    const std::string unfinished = name + ".part" + std::to_string(attempt);
    FFile = Descriptor(openat(FFolder.Get(), unfinished.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              S_IRUSR | S_IWUSR));
    if (FFile)
      FUnfinishedName = unfinished;
    else if (errno != EEXIST)
      return false;
  }
  // A medium without permissions refuses this, and is no worse for it.
  if (Status older{}; fstatat(FFolder.Get(), name.c_str(), &older, 0) == 0)
    fchmod(FFile.Get(), older.st_mode & ACCESSPERMS);
  return true;
}

bool ExclusiveFile::MayReplace() const {
  Status older{};
  if (fstatat(FFolder.Get(), FName.c_str(), &older, 0) != 0) return errno == ENOENT;
  // Closing any descriptor of a file drops all the record locks that this process has on it, so the file is
  // opened for asking only when the process can have none.
  if (!S_ISREG(older.st_mode) || IsOpenInThisProcess(older)) return false;
  const Descriptor file(openat(FFolder.Get(), FName.c_str(), O_WRONLY | O_CLOEXEC));
  return file && !IsLocked(file);
}

bool ExclusiveFile::Write(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = TEMP_FAILURE_RETRY(write(FFile.Get(), bytes.data(), bytes.size()));
    if (written <= 0) return false;
    bytes = bytes.subspan(written);
  }
  return true;
}

bool ExclusiveFile::Commit() {
  if (fsync(FFile.Get()) != 0 || !FFile.Close()) return false;
  if (!MayReplace() || !Move(FUnfinishedName, FName)) return false;
  FUnfinishedName.clear();
  return true;
}

bool ExclusiveFile::Rename(const std::string& name) {
  if (name == FName) return true;
  Status other{};
  if (fstatat(FFolder.Get(), name.c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0 || !Move(FName, name))
    return false;
  FName = name;
  return true;
}

/// The new name is on disk, too, on every file system that can flush a folder.
bool ExclusiveFile::Move(const std::string& from, const std::string& to) const {
  return renameat(FFolder.Get(), from.c_str(), FFolder.Get(), to.c_str()) == 0 &&
         (fsync(FFolder.Get()) == 0 || errno == EINVAL);
}

}  // namespace win
