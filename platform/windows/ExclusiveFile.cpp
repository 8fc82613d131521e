#include "platform/windows/ExclusiveFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/windows/CurrentDirectory.h"

namespace win {
namespace {

using Status = struct stat;
using ByteLock = struct flock;

constexpr std::string_view kUnfinished = ".part";

bool IsSameFile(const Status& one, const Status& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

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

/// Locks the whole file for as long as this description of it is open, for writing or, with `F_RDLCK`, for
/// reading. It does not wait.
bool TryLock(const Descriptor& file, decltype(ByteLock::l_type) type = F_WRLCK) {
  ByteLock whole{.l_type = type, .l_whence = SEEK_SET};
  return fcntl(file.Get(), F_OFD_SETLK, &whole) == 0;
}

bool IsHeldByAnother() { return errno == EAGAIN || errno == EACCES; }

/// Whether `name` in `folder` is still `file`.
bool IsNamed(const Descriptor& folder, const std::string& name, const Descriptor& file) {
  Status named{}, open{};
  return fstatat(folder.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(file.Get(), &open) == 0 && IsSameFile(named, open);
}

/// `name` followed by ".part" and a number.
bool IsUnfinishedOf(std::string_view entry, std::string_view name) {
  if (!entry.starts_with(name) || !entry.substr(name.size()).starts_with(kUnfinished)) return false;
  entry.remove_prefix(name.size() + kUnfinished.size());
  return !entry.empty() && std::ranges::all_of(entry, [](unsigned char c) { return std::isdigit(c); });
}

std::string UnfinishedName(const std::string& name, int attempt) {
  return name + std::string(kUnfinished) + std::to_string(attempt);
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
  RemoveAbandoned();
  if (!CreateNameless() && !CreateNamed()) return false;
  // A medium without permissions refuses this, and is no worse for it.
  if (Status older{}; fstatat(FFolder.Get(), name.c_str(), &older, 0) == 0)
    fchmod(FFile.Get(), older.st_mode & ACCESSPERMS);
  return true;
}

bool ExclusiveFile::CreateNameless() {
  FFile = Descriptor(openat(FFolder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR));
  // Nobody can reach it before it has a name; from then on its lock shows that it is not abandoned.
  if (FFile) TryLock(FFile);
  return static_cast<bool>(FFile);
}

bool ExclusiveFile::CreateNamed() {
  for (int attempt = 0;; ++attempt) {
    const std::string unfinished = UnfinishedName(FName, attempt);
    Descriptor file(openat(FFolder.Get(), unfinished.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           S_IRUSR | S_IWUSR));
    if (!file && errno == EEXIST) continue;
    if (!file) return false;
    // Another writer who removes abandoned files may have found this one before it was locked. Where the
    // medium has no locks, it is taken as it is.
    if (!TryLock(file) && IsHeldByAnother()) continue;
    if (!IsNamed(FFolder, unfinished, file)) continue;
    FFile = std::move(file);
    FUnfinishedName = unfinished;
    return true;
  }
}

/// Gives the nameless file a name of its own beside the one that it is to take.
bool ExclusiveFile::NameUnfinished() {
  const std::string self = "/proc/self/fd/" + std::to_string(FFile.Get());
  for (int attempt = 0;; ++attempt) {
    const std::string unfinished = UnfinishedName(FName, attempt);
    if (linkat(AT_FDCWD, self.c_str(), FFolder.Get(), unfinished.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      FUnfinishedName = unfinished;
      return true;
    }
    if (errno != EEXIST) return false;
  }
}

/// Removes the unfinished files of this name that nobody holds: a writer that died left them.
void ExclusiveFile::RemoveAbandoned() const {
  struct CloseListing {
    void operator()(DIR* listing) const { closedir(listing); }
  };
  const std::unique_ptr<DIR, CloseListing> listing(
      fdopendir(openat(FFolder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  if (!listing) return;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string name = entry->d_name;
    Status status{};
    if (!IsUnfinishedOf(name, FName) ||
        fstatat(FFolder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
      continue;
    // Opened for reading alone, since the file has the permissions of the one that it was to replace.
    const Descriptor file(
        openat(FFolder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file && TryLock(file, F_RDLCK) && IsNamed(FFolder, name, file))
      unlinkat(FFolder.Get(), name.c_str(), 0);
  }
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
  if (fsync(FFile.Get()) != 0 || (FUnfinishedName.empty() && !NameUnfinished())) return false;
  // Closed only once it is in place, so that its lock keeps other writers from taking it for abandoned.
  if (!MayReplace() || !Move(FUnfinishedName, FName)) return false;
  FUnfinishedName.clear();
  return FFile.Close();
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
