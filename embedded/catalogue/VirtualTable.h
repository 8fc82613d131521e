#pragma once

#include <functional>
#include <string>

#include "embedded/cursor/RowStore.h"
#include "embedded/storage/Sqlite.h"

namespace embedded {

/// Adds a read-only table to one connection, without a trace in the file. `columns` declares its columns, and
/// `fill` adds its rows anew for every run of a statement that reads it. The first column is an integer, the
/// id, by which rows are found quickly.
void AddVirtualTable(SqliteDatabase& database, const std::string& name,
                     const std::vector<std::string>& columns, std::function<void(RowStore&)> fill);

}  // namespace embedded
