#pragma once

#include <sqlite3.h>

#include <string>

namespace test {

/// Looks at a database file without the library: the first value of the last row that `sql` gives, or else
/// SQLite's message.
inline std::string PlainSqlite(const std::string& file, const std::string& sql) {
  sqlite3* database = nullptr;
  sqlite3_open(file.c_str(), &database);
  sqlite3_busy_timeout(database, 60'000);
  std::string result;
  const auto keep = [](void* into, int, char** values, char**) {
    *static_cast<std::string*>(into) = values[0] ? values[0] : "NULL";
    return 0;
  };
  if (sqlite3_exec(database, sql.c_str(), keep, &result, nullptr) != SQLITE_OK)
    result = sqlite3_errmsg(database);
  sqlite3_close(database);
  return result;
}

}  // namespace test
