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

/// SQLite takes a null pointer for NULL.
inline const char* BoundData(const Value& value) { return value.data.empty() ? "" : value.data.data(); }

/// Unless `copied`, the data must stay until the statement has run. In line, as each parameter of each run
/// comes this way.
inline void BindValue(SqliteStatement& statement, int parameter, const Value& value, bool copied = false) {
  sqlite3_stmt* const handle = statement.Get();
  const sqlite3_destructor_type keeping = copied ? SQLITE_TRANSIENT : SQLITE_STATIC;
  int result = SQLITE_OK;
  switch (value.kind) {
    case Value::Kind::Integer: result = sqlite3_bind_int64(handle, parameter, value.integer); break;
    case Value::Kind::Real: result = sqlite3_bind_double(handle, parameter, value.real); break;
    case Value::Kind::Text:
      result =
          sqlite3_bind_text64(handle, parameter, BoundData(value), value.data.size(), keeping, SQLITE_UTF8);
      break;
    case Value::Kind::Bytes:
      result = sqlite3_bind_blob64(handle, parameter, BoundData(value), value.data.size(), keeping);
      break;
    case Value::Kind::Null: result = sqlite3_bind_null(handle, parameter); break;
  }
  statement.Check(result);
}

/// Gives a function's or virtual table's answer, as a copy.
void ReturnValue(sqlite3_context* context, const Value& value);

}  // namespace embedded
