#include "embedded/values/SqliteValues.h"

namespace embedded {

std::vector<std::string> ColumnNames(const SqliteStatement& statement) {
  std::vector<std::string> names;
  for (int i = 0; i < sqlite3_column_count(statement.Get()); ++i) {
    const char* name = sqlite3_column_name(statement.Get(), i);
    if (!name) throw std::bad_alloc();
    names.emplace_back(name);
  }
  return names;
}

void ReturnValue(sqlite3_context* context, const Value& value) {
  switch (value.kind) {
    case Value::Kind::Null: return sqlite3_result_null(context);
    case Value::Kind::Integer: return sqlite3_result_int64(context, value.integer);
    case Value::Kind::Real: return sqlite3_result_double(context, value.real);
    case Value::Kind::Text:
      return sqlite3_result_text64(context, BoundData(value), value.data.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    case Value::Kind::Bytes:
      return sqlite3_result_blob64(context, BoundData(value), value.data.size(), SQLITE_TRANSIENT);
  }
}

}  // namespace embedded
