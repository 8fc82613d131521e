#pragma once

/// Owning handles over SQLite. Every failure is thrown as an `Error`; all text is UTF-8.

#include <sqlite3.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "embedded/Error.h"

namespace embedded {

/// The error for a call on `database` that has just answered `result`.
Error SqliteError(sqlite3* database, int result);

/// A prepared statement; empty by default. It must go before its database does.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  explicit SqliteStatement(sqlite3_stmt* adopted) : FHandle(adopted) {}

  explicit operator bool() const { return FHandle != nullptr; }
  sqlite3_stmt* Get() const { return FHandle.get(); }

  /// Parameters count from 1. Text is copied.
  void Bind(int parameter, std::integral auto value) { Check(sqlite3_bind_int64(Get(), parameter, value)); }
  void Bind(int parameter, std::string_view text);
  template <class T>
  void Bind(int parameter, const std::optional<T>& value) {
    value ? Bind(parameter, *value) : Check(sqlite3_bind_null(Get(), parameter));
  }

  /// True at a row. At the end and after a failure the statement is reset, and so holds no lock.
  bool Step() {
    const int result = sqlite3_step(Get());
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) FailStep(result);
    Reset();
    return false;
  }
  void Reset() noexcept { sqlite3_reset(Get()); }

  /// Columns count from 0. A text lasts until the next step; NULL reads as 0 or as empty.
  std::int64_t GetInteger(int column) const { return sqlite3_column_int64(Get(), column); }
  std::string_view GetText(int column) const;
  bool IsNull(int column) const { return sqlite3_column_type(Get(), column) == SQLITE_NULL; }

  /// Throws unless a call on this statement answered `SQLITE_OK`.
  void Check(int result) const {
    if (result != SQLITE_OK) throw SqliteError(sqlite3_db_handle(Get()), result);
  }

 private:
  [[noreturn]] void FailStep(int result);

  struct Finalize {
    void operator()(sqlite3_stmt* handle) const { sqlite3_finalize(handle); }
  };
  std::unique_ptr<sqlite3_stmt, Finalize> FHandle;
};

/// An open database, for one thread at a time. Closing it rolls its transaction back.
class SqliteDatabase {
 public:
  /// The file must exist, unless `flags` has `SQLITE_OPEN_CREATE`.
  explicit SqliteDatabase(const std::string& path, int flags = SQLITE_OPEN_READWRITE);

  sqlite3* Get() const { return FHandle.get(); }
  bool InTransaction() const { return sqlite3_get_autocommit(Get()) == 0; }

  /// The first statement of `sql` (empty when there is none), with `values` bound to its parameters.
  template <class... Values>
  SqliteStatement Prepare(std::string_view sql, const Values&... values) {
    SqliteStatement statement = Compile(sql, sqlite3_prepare_v2);
    [[maybe_unused]] int parameter = 0;
    (statement.Bind(++parameter, values), ...);
    return statement;
  }

  /// A statement that SQLite does not adapt to a changed schema: its first step fails with `SchemaChanged`.
  SqliteStatement PrepareStrict(std::string_view sql) { return Compile(sql, sqlite3_prepare); }

  /// Runs one statement to its end.
  template <class... Values>
  void Execute(std::string_view sql, const Values&... values) {
    for (SqliteStatement statement = Prepare(sql, values...); statement.Step();) {
    }
  }

  /// Throws unless a call on this database answered `SQLITE_OK`.
  void Check(int result) const {
    if (result != SQLITE_OK) throw SqliteError(Get(), result);
  }

 private:
  SqliteStatement Compile(std::string_view sql, decltype(&sqlite3_prepare) prepare);

  struct Close {
    void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
  };
  std::unique_ptr<sqlite3, Close> FHandle;
};

}  // namespace embedded
