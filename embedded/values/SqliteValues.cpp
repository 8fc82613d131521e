#include "embedded/values/SqliteValues.h"

namespace embedded {
namespace {

/// SQLite takes a null pointer for NULL.
const char* DataOf(const Value& value) { return value.data.empty() ? "" : value.data.data(); }

inline int Bind(sqlite3_stmt* statement, int parameter, const Value& value, sqlite3_destructor_type keeping) {
  switch (value.kind) {
    case Value::Kind::Integer: return sqlite3_bind_int64(statement, parameter, value.integer);
    case Value::Kind::Real: return sqlite3_bind_double(statement, parameter, value.real);
    case Value::Kind::Text:
      return sqlite3_bind_text64(statement, parameter, DataOf(value), value.data.size(), keeping,
                                 SQLITE_UTF8);
    case Value::Kind::Bytes:
      return sqlite3_bind_blob64(statement, parameter, DataOf(value), value.data.size(), keeping);
    default: return sqlite3_bind_null(statement, parameter);
  }
}

}  // namespace

std::vector<std::string> ColumnNames(const SqliteStatement& statement) {
  std::vector<std::string> names;
  for (int i = 0; i < sqlite3_column_count(statement.Get()); ++i) {
    const char* name = sqlite3_column_name(statement.Get(), i);
    if (!name) throw std::bad_alloc();
    names.emplace_back(name);
  }
  return names;
}

void BindValue(SqliteStatement& statement, int parameter, const Value& value, bool copied) {
  statement.Check(Bind(statement.Get(), parameter, value, copied ? SQLITE_TRANSIENT : SQLITE_STATIC));
}

void ReturnValue(sqlite3_context* context, const Value& value) {
  switch (value.kind) {
    case Value::Kind::Null: return sqlite3_result_null(context);
    case Value::Kind::Integer: return sqlite3_result_int64(context, value.integer);
    case Value::Kind::Real: return sqlite3_result_double(context, value.real);
    case Value::Kind::Text:
      return sqlite3_result_text64(context, DataOf(value), value.data.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    case Value::Kind::Bytes:
      return sqlite3_result_blob64(context, DataOf(value), value.data.size(), SQLITE_TRANSIENT);
  }
}

}  // namespace embedded
