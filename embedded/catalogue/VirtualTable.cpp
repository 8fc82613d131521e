#include "embedded/catalogue/VirtualTable.h"

#include "embedded/values/SqliteValues.h"

namespace embedded {
namespace {

struct Contents {
  std::string declaration;
  std::size_t width;
  std::function<void(RowStore&)> fill;
};

struct OpenTable : sqlite3_vtab {
  const Contents& contents;
};

/// A join starts the same scan over and over, so the rows are made when it opens.
struct Scan : sqlite3_vtab_cursor {
  RowStore rows;
  std::vector<Value> row;
  std::size_t index = 0;

  int MoveTo(std::size_t next) {
    index = next;
    if (index < rows.GetCount()) rows.Read(index, row);
    return SQLITE_OK;
  }
};

Scan& ScanOf(sqlite3_vtab_cursor* cursor) { return *static_cast<Scan*>(cursor); }

int Connect(sqlite3* database, void* data, int, const char* const*, sqlite3_vtab** table, char**) {
  const auto& contents = *static_cast<const Contents*>(data);
  if (const int result = sqlite3_declare_vtab(database, contents.declaration.c_str()); result != SQLITE_OK)
    return result;
  sqlite3_vtab_config(database, SQLITE_VTAB_INNOCUOUS);
  *table = new (std::nothrow) OpenTable{{}, contents};
  return *table ? SQLITE_OK : SQLITE_NOMEM;
}

int Open(sqlite3_vtab* table, sqlite3_vtab_cursor** cursor) try {
  const Contents& contents = static_cast<OpenTable*>(table)->contents;
  auto scan = std::make_unique<Scan>();
  scan->row.resize(contents.width);
  scan->rows.Reset(contents.width);
  contents.fill(scan->rows);
  *cursor = scan.release();
  return SQLITE_OK;
} catch (const Error& error) {
  table->zErrMsg = sqlite3_mprintf("%s", error.what());
  return error.GetCode() == Code::Interrupted ? SQLITE_INTERRUPT : SQLITE_ERROR;
} catch (const std::exception&) {
  return SQLITE_NOMEM;
}

constexpr sqlite3_module kModule{
    .xConnect = Connect,
    .xBestIndex =
        [](sqlite3_vtab*, sqlite3_index_info* plan) {
          plan->estimatedCost = static_cast<double>(plan->estimatedRows);
          return SQLITE_OK;
        },
    .xDisconnect =
        [](sqlite3_vtab* table) {
          delete static_cast<OpenTable*>(table);
          return SQLITE_OK;
        },
    .xOpen = Open,
    .xClose =
        [](sqlite3_vtab_cursor* cursor) {
          delete &ScanOf(cursor);
          return SQLITE_OK;
        },
    .xFilter = [](sqlite3_vtab_cursor* cursor, int, const char*, int,
                  sqlite3_value**) { return ScanOf(cursor).MoveTo(0); },
    .xNext = [](sqlite3_vtab_cursor* cursor) { return ScanOf(cursor).MoveTo(ScanOf(cursor).index + 1); },
    .xEof = [](sqlite3_vtab_cursor* cursor) -> int {
      return ScanOf(cursor).index >= ScanOf(cursor).rows.GetCount();
    },
    .xColumn =
        [](sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
          ReturnValue(context, ScanOf(cursor).row[column]);
          return SQLITE_OK;
        },
    .xRowid =
        [](sqlite3_vtab_cursor* cursor, sqlite3_int64* id) {
          *id = static_cast<sqlite3_int64>(ScanOf(cursor).index);
          return SQLITE_OK;
        },
};

}  // namespace

void AddVirtualTable(SqliteDatabase& database, const std::string& name,
                     const std::vector<std::string>& columns, std::function<void(RowStore&)> fill) {
  std::string declaration;
  for (const std::string& column : columns)
    declaration += (declaration.empty() ? "create table t(" : ", ") + column;
  database.Check(sqlite3_create_module_v2(database.Get(), name.c_str(), &kModule,
                                          new Contents{declaration + ")", columns.size(), std::move(fill)},
                                          [](void* contents) { delete static_cast<Contents*>(contents); }));
}

}  // namespace embedded
