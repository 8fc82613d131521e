#include "embedded/connection/Backup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "embedded/connection/Connection.h"
#include "embedded/storage/DatabaseFile.h"
#include "platform/windows/CodePage.h"

namespace embedded {
namespace {

constexpr int kPagesBetweenChecks = 256;
constexpr std::string_view kLogSuffix = "-log";
constexpr std::size_t kLongestName = sizeof(esql::Tsqlca::sqlerrmc);
constexpr std::string_view kSnapshotPrefix = "kestrune-backup-";

bool IsNamed(const std::string& path, const File& file) {
  struct stat named {
  }, open{};
  return lstat(path.c_str(), &named) == 0 && fstat(file.Get(), &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

/// A snapshot has a name only for the moment that SQLite takes to open it, and is locked meanwhile; one that
/// nobody holds was left by a backup that died in that moment.
void RemoveAbandonedSnapshots(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; entry != end; entry.increment(error)) {
    const std::string path = entry->path();
    if (!entry->path().filename().string().starts_with(kSnapshotPrefix)) continue;
    const File snapshot(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (snapshot && fstat(snapshot.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == geteuid() && flock(snapshot.Get(), LOCK_EX | LOCK_NB) == 0 &&
        IsNamed(path, snapshot))
      unlink(path.c_str());
  }
}

/// An empty file in the temporary folder, named in `path` and locked for as long as it is open.
File CreateSnapshotFile(std::string& path) {
  const std::filesystem::path folder = TemporaryFolder();
  RemoveAbandonedSnapshots(folder);
  while (true) {
    path = folder / (std::string(kSnapshotPrefix) + "XXXXXX");
    File file(mkostemp(path.data(), O_CLOEXEC));
    if (!file) ThrowFileError(path);
    // Another backup may have found it before it was locked, and taken it for abandoned. A folder without
    // locks is used as it is.
    if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
    if (IsNamed(path, file)) return file;
  }
}

/// The name goes as soon as SQLite has the file open, or cannot open it.
SqliteDatabase OpenSnapshot(const std::string& path) {
  try {
    SqliteDatabase snapshot(path);
    unlink(path.c_str());
    return snapshot;
  } catch (...) {
    unlink(path.c_str());
    throw;
  }
}

/// Reads through a connection of its own, which sees nothing that is uncommitted.
void CopyDatabase(Connection& connection, SqliteDatabase& target) {
  SqliteDatabase source(connection.GetAttachment().GetFile());
  sqlite3_busy_timeout(source.Get(), static_cast<int>(connection.GetOptions().GetLockTimeout().count()));
  // Outside a transaction, the copy would start over at each commit of another connection.
  source.Execute("begin");
  source.Execute("pragma schema_version");

  const std::unique_ptr<sqlite3_backup, decltype(&sqlite3_backup_finish)> copy(
      sqlite3_backup_init(target.Get(), "main", source.Get(), "main"), sqlite3_backup_finish);
  if (!copy) target.Check(sqlite3_extended_errcode(target.Get()));
  for (int result; (result = sqlite3_backup_step(copy.get(), kPagesBetweenChecks)) != SQLITE_DONE;) {
    target.Check(result);
    connection.CheckInterrupt();
  }
}

}  // namespace

Backup::Backup(Connection& connection) {
  // The copy holds the users' password hashes, which no statement may read, and goes wherever the caller
  // writes it.
  if (connection.GetUser().id != kOwnerId)
    throw Error(Code::PermissionDenied,
                "Only the database's owner may back it up: the copy holds the users' passwords");
  std::string path;
  FSnapshot = CreateSnapshotFile(path);
  SqliteDatabase snapshot = OpenSnapshot(path);
  snapshot.Execute("pragma journal_mode = off");
  snapshot.Execute("pragma synchronous = off");
  CopyDatabase(connection, snapshot);
  MarkAsWithoutLog(FSnapshot);
  FSize = lseek(FSnapshot.Get(), 0, SEEK_END);

  const win::AnsiString name =
      win::ToAnsi(std::filesystem::path(connection.GetAttachment().GetFile()).filename().string());
  FFileName.assign(name.data(), std::min(name.size(), kLongestName));
  FLogName = FFileName.substr(0, kLongestName - kLogSuffix.size() - 1).append(kLogSuffix);
}

std::size_t Backup::ReadPage(std::uint32_t page, std::span<std::byte, kPageSize> buffer) const {
  const std::int64_t offset = std::int64_t{page} * kPageSize;
  if (offset >= FSize) throw Error(Code::BadArgument, "The backup has no page " + std::to_string(page));
  const std::int64_t size = std::min<std::int64_t>(kPageSize, FSize - offset);
  if (pread(FSnapshot.Get(), buffer.data(), size, offset) != size)
    throw Error(Code::FileError, "The backup's snapshot cannot be read");
  return size;
}

}  // namespace embedded
