#pragma once

/// SQLite plays any write-ahead log that it finds beside a file into it, also one that was left there by a
/// file which a copy has since replaced. So a copy says in its header that it has no log.

#include <string>

#include "embedded/storage/File.h"
#include "embedded/storage/Sqlite.h"

namespace embedded {

/// For a complete copy that nobody is using.
void MarkAsWithoutLog(const File& copy);

/// Opens a database that must exist, after deleting a log that cannot be its own.
SqliteDatabase OpenDatabaseFile(const std::string& path);

}  // namespace embedded
