/*
 * Presents rows made by a C++ function as an SQLite table, through the callbacks of a virtual
 * table module. AddVirtualTable hands SQLite a Contents with the declaration and the function.
 * Open runs the function and sorts the rows by id; Plan tells SQLite that an equal id can be
 * looked up; Start picks the matching stretch of entries, and the cursor walks it to the end.
 * Exceptions must not cross into SQLite, so Open turns them into result codes.
 */
#include "embedded/catalogue/VirtualTable.h"

#include <algorithm>

#include "embedded/values/SqliteValues.h"

namespace embedded {
namespace {

// Estimates that only guide SQLite's choice of plan. A lookup by id looks 200 times cheaper than a
// full scan, which draws the planner to it in joins.
constexpr int kUsualRows = 1000;
constexpr int kUsualRowsPerId = 5;

// Belongs to the registered module and is freed with it. Each OpenTable refers to it without
// owning it.
struct Contents {
  std::string declaration;
  std::size_t width;
  std::function<void(RowStore&)> fill;
};

struct OpenTable : sqlite3_vtab {
  const Contents& contents;
};

/// A join starts the same scan over and over, so the rows are made and sorted by their ids when it opens.
struct Scan : sqlite3_vtab_cursor {
  // Sorting moves these small entries and leaves the rows in the store where they are; the index
  // leads back to the row.
  struct Entry {
    std::int64_t id;
    std::size_t index;
  };

  RowStore rows;
  std::vector<Entry> entries;
  std::span<const Entry> ahead;  ///< From the current row on.
  std::vector<Value> row;

  // Loads the new current row for the column callback. At the end there is nothing to read, and
  // the old values stay in place while xEof reports the end.
  int MoveTo(std::span<const Entry> rest) {
    ahead = rest;
    if (!ahead.empty()) rows.Read(ahead.front().index, row);
    return SQLITE_OK;
  }
};

Scan& ScanOf(sqlite3_vtab_cursor* cursor) { return *static_cast<Scan*>(cursor); }

int Connect(sqlite3* database, void* data, int, const char* const*, sqlite3_vtab** table, char**) {
  const auto& contents = *static_cast<const Contents*>(data);
  if (const int result = sqlite3_declare_vtab(database, contents.declaration.c_str()); result != SQLITE_OK)
    return result;
  // Lets views and triggers use the table even where SQLite does not trust the schema.
  sqlite3_vtab_config(database, SQLITE_VTAB_INNOCUOUS);
  *table = new (std::nothrow) OpenTable{{}, contents};
  return *table ? SQLITE_OK : SQLITE_NOMEM;
}

int Open(sqlite3_vtab* table, sqlite3_vtab_cursor** cursor) try {
  const Contents& contents = static_cast<OpenTable*>(table)->contents;
  // The pointer owns the scan until SQLite takes it over, so a fill that throws leaves nothing
  // behind.
  auto scan = std::make_unique<Scan>();
  scan->row.resize(contents.width);
  scan->rows.Reset(contents.width);
  contents.fill(scan->rows);
  for (std::size_t index = 0; index < scan->rows.GetCount(); ++index) {
    scan->rows.Read(index, scan->row);
    // The id is taken as an integer without a check, which is why the first column must be one.
    scan->entries.push_back({scan->row[0].integer, index});
  }
  // Stability keeps the rows of one id in the order in which they were added, such as the columns
  // of a table.
  std::ranges::stable_sort(scan->entries, {}, &Scan::Entry::id);
  *cursor = scan.release();
  return SQLITE_OK;
} catch (const Error& error) {
  // SQLite frees this message itself, so it has to come from SQLite's own allocator.
  table->zErrMsg = sqlite3_mprintf("%s", error.what());
  return error.GetCode() == Code::Interrupted ? SQLITE_INTERRUPT : SQLITE_ERROR;
} catch (const std::exception&) {
  return SQLITE_NOMEM;
}

/// Takes up a condition that gives the id. SQLite still tests it, along with all others.
int Plan(sqlite3_vtab*, sqlite3_index_info* plan) {
  plan->estimatedRows = kUsualRows;
  for (int i = 0; i < plan->nConstraint; ++i) {
    const auto& condition = plan->aConstraint[i];
    if (!condition.usable || condition.iColumn != 0 || condition.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    // Makes SQLite pass the compared value as the first argument of Start. One condition is
    // enough, so the search stops here.
    plan->aConstraintUsage[i].argvIndex = 1;
    plan->estimatedRows = kUsualRowsPerId;
    break;
  }
  plan->estimatedCost = static_cast<double>(plan->estimatedRows);
  return SQLITE_OK;
}

// Without a usable integer, as for a text or NULL, it scans everything and leaves the test to
// SQLite. With ids 3, 5, 5 and 9, looking for 5 gives the two middle entries, and 4 gives an empty
// stretch.
int Start(sqlite3_vtab_cursor* cursor, int, const char*, int count, sqlite3_value** id) {
  Scan& scan = ScanOf(cursor);
  if (count == 0 || sqlite3_value_type(*id) != SQLITE_INTEGER) return scan.MoveTo(scan.entries);
  const std::int64_t wanted = sqlite3_value_int64(*id);
  return scan.MoveTo({std::ranges::lower_bound(scan.entries, wanted, {}, &Scan::Entry::id),
                      std::ranges::upper_bound(scan.entries, wanted, {}, &Scan::Entry::id)});
}

// Having no xCreate makes the table available under the module's name without a create statement,
// and having no xUpdate makes it read-only.
constexpr sqlite3_module kModule{
    .xConnect = Connect,
    .xBestIndex = Plan,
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
    .xFilter = Start,
    .xNext =
        [](sqlite3_vtab_cursor* cursor) { return ScanOf(cursor).MoveTo(ScanOf(cursor).ahead.subspan(1)); },
    .xEof = [](sqlite3_vtab_cursor* cursor) -> int { return ScanOf(cursor).ahead.empty(); },
    .xColumn =
        [](sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
          ReturnValue(context, ScanOf(cursor).row[column]);
          return SQLITE_OK;
        },
    .xRowid =
        [](sqlite3_vtab_cursor* cursor, sqlite3_int64* id) {
          *id = static_cast<sqlite3_int64>(ScanOf(cursor).ahead.front().index);
          return SQLITE_OK;
        },
};

}  // namespace

// Joins the columns a and b into "create table t(a, b)"; the closing bracket is added below, so
// the list must not be empty. SQLite owns the Contents from the call on, and runs the deleter even
// if the registration fails.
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
