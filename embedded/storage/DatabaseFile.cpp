#include "embedded/storage/DatabaseFile.h"

#include <unistd.h>

#include <array>

namespace embedded {
namespace {

/// The header's versions for writing and for reading, which are 2 in a file with a write-ahead log.
using Versions = std::array<char, 2>;
constexpr int kVersionsOffset = 18;
constexpr Versions kWithoutLog{1, 1};

}  // namespace

void MarkAsWithoutLog(const File& copy) {
  if (pwrite(copy.Get(), kWithoutLog.data(), kWithoutLog.size(), kVersionsOffset) != std::ssize(kWithoutLog))
    throw Error(Code::FileError, "The copy's header cannot be written");
}

SqliteDatabase OpenDatabaseFile(const std::string& path) {
  SqliteDatabase database(path);
  sqlite3_file* file = nullptr;
  database.Check(sqlite3_file_control(database.Get(), "main", SQLITE_FCNTL_FILE_POINTER, &file));
  // The lock keeps others from giving the file a log meanwhile. Whoever withholds it has been here already.
  if (file->pMethods->xLock(file, SQLITE_LOCK_SHARED) != SQLITE_OK) return database;
  Versions versions{};
  if (file->pMethods->xRead(file, versions.data(), versions.size(), kVersionsOffset) == SQLITE_OK &&
      versions == kWithoutLog)
    unlink((path + "-wal").c_str());
  file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
  return database;
}

}  // namespace embedded
