#pragma once

/// Values on their way into and out of SQLite.

#include <new>
#include <vector>

#include "embedded/storage/Sqlite.h"
#include "embedded/values/Value.h"

namespace embedded {

inline Value ValueOf(sqlite3_value* value) {
  const auto data = [&](const void* start) {
    return std::string_view(static_cast<const char*>(start), sqlite3_value_bytes(value));
  };
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return Value::OfInteger(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return Value::OfReal(sqlite3_value_double(value));
    case SQLITE_TEXT:
      if (const void* text = sqlite3_value_text(value)) return Value::OfText(data(text));
      throw std::bad_alloc();
    case SQLITE_BLOB: return Value::OfBytes(data(sqlite3_value_blob(value)));
    default: return {};
  }
}

/// Good until the statement's next step.
inline Value ColumnOf(const SqliteStatement& statement, std::size_t column) {
  return ValueOf(sqlite3_column_value(statement.Get(), static_cast<int>(column)));
}

std::vector<std::string> ColumnNames(const SqliteStatement& statement);

/// Unless `copied`, the data must stay until the statement has run.
void BindValue(SqliteStatement& statement, int parameter, const Value& value, bool copied = false);

/// Gives a function's or virtual table's answer, as a copy.
void ReturnValue(sqlite3_context* context, const Value& value);

}  // namespace embedded
