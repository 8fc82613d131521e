/*
 * Reads what SQLite knows of tables and views, and keeps it until the schema changes. Find looks a
 * name up in the cache first, then in sqlite_schema, reads the columns, and chooses a key for a
 * base table or infers the types of a view. Views are translated through this same Schema, so one
 * lookup can lead to others. Refresh empties the cache, and callers must not hold a Table across
 * it. The owners live in a table of their own, which the Note methods keep up.
 */
#include "embedded/catalogue/Schema.h"

#include <algorithm>
#include <utility>

#include "embedded/sql/Translation.h"

namespace embedded {
namespace {

/// Values of `hidden` in SQLite's list of columns; those above are generated columns.
constexpr int kHiddenColumn = 1;

// Recovers the type behind a generated key. For an integer column with the default 'autoincrement
// bigint', the closing quote goes first, then the opening quote and the 14 characters of the
// prefix, which leaves bigint. Any other column is parsed as declared.
DataType TypeOf(std::string_view declared, std::string_view defaultValue) {
  const bool autoincrement = defaultValue.starts_with("'" + std::string(kAutoincrementDefault));
  if (!autoincrement || !SameName(declared, "integer")) return DataType::Parse(declared);
  defaultValue.remove_suffix(1);
  return DataType::Parse(defaultValue.substr(1 + kAutoincrementDefault.size()));
}

/// Empty when there is none, or when it lets NULLs repeat.
std::vector<std::string> PrimaryKeyOf(const std::vector<TableColumn>& columns) {
  std::vector<std::string> key;
  for (const TableColumn& column : columns) {
    if (!column.inPrimaryKey) continue;
    // One nullable column spoils the whole key, since two rows could then agree in all the others
    // and both be NULL here. ChooseKey falls back on the row number.
    if (column.nullable) return {};
    key.push_back(column.name);
  }
  return key;
}

// Tells a view that cannot be understood or resolved from failures such as an interruption, which
// must still reach the caller.
bool IsFaultOfStatement(const Error& error) {
  const std::int32_t code = error.GetCode();
  return code == Code::Syntax || code == Code::NotFound || code == Code::NotSupported;
}

}  // namespace

// The name is cut to the length of the prefix before the comparison. A shorter name is compared
// whole, and so does not match.
bool IsOwnTable(std::string_view name) {
  return SameName(name.substr(0, kOwnTablePrefix.size()), kOwnTablePrefix);
}

// The sentinel's query can return no row; it exists only to be compiled again.
Schema::Schema(SqliteDatabase& database)
    : FDatabase(database), FSentinel(database.Prepare("select 1 from main.sqlite_schema where 0")) {
  FDatabase.Execute(
      "create table if not exists main.kestrune_owners("
      "table_name text primary key collate nocase, user_id integer not null) without rowid");
}

// Stepping the sentinel makes SQLite compile it again if the schema has changed. The counter is
// not reset when read, so it only grows: going from 3 to 4 empties the cache, and reading 4 again
// keeps it.
int Schema::Refresh() {
  FSentinel.Step();
  const int compilations = sqlite3_stmt_status(FSentinel.Get(), SQLITE_STMTSTATUS_REPREPARE, 0);
  if (std::exchange(FCompilations, compilations) != compilations) FTables.clear();
  return compilations;
}

const Table* Schema::Find(std::string_view name, std::string_view database) {
  // The key holds the database as it was asked for, so one table can be cached both under an empty
  // database and under its real one.
  const std::string key = std::string(database) + "." + std::string(name);
  if (const auto known = FTables.find(key); known != FTables.end()) return &known->second;

  Table table{.name = std::string(name), .ownerName = "sys"};
  std::string definition;
  // Only the first row is used, and the temporary half of the union stands first. An empty
  // database name matches both halves.
  if (auto row = FDatabase.Prepare(
          "select db, name, type, rootpage, sql, (select user_name from main.kestrune_users where user_id ="
          "  coalesce((select user_id from main.kestrune_owners where table_name = name), ?3))"
          " from (select 'temp' db, * from temp.sqlite_schema union all select 'main', * from "
          "main.sqlite_schema)"
          " where name = ?1 collate nocase and type in ('table', 'view') and lower(?2) in ('', db)",
          name, database, kOwnerId);
      row.Step()) {
    table.database = row.GetText(0);
    table.name = row.GetText(1);
    if (row.GetText(2) == "view") table.kind = Table::Kind::View;
    // A real table has a root page. One listed with page 0 that is no view stays Virtual, the
    // default.
    if (row.GetInteger(3) != 0) table.kind = Table::Kind::Base;
    definition = row.GetText(4);
    table.ownerName = row.GetText(5);
  }
  ReadColumns(table);
  // Both tests are needed: a built-in table has columns but no row in sqlite_schema, while a
  // broken view has the row but no columns. A missing table is not cached, so it is looked up
  // afresh next time.
  if (table.columns.empty() && table.database.empty()) return nullptr;

  // SQLite has refused by now to give columns to views that name each other.
  if (table.kind == Table::Kind::View && !table.columns.empty())
    InferViewColumns(table, std::move(definition));
  // Entries of a map do not move when others are added, so the pointer holds until Refresh empties
  // the map.
  return &(FTables[key] = std::move(table));
}

void Schema::ReadColumns(Table& table) try {
  // A sole key of type integer is SQLite's row number, which is never NULL.
  auto row = FDatabase.Prepare(
      "select name, type, dflt_value, pk, hidden,"
      " \"notnull\" or (pk and lower(type) = 'integer' and (select max(pk) from pragma_table_xinfo(?1, ?2)) "
      "= 1)"
      " from pragma_table_xinfo(?1, ?2)",
      table.name, table.database.empty() ? "main" : table.database);
  while (row.Step()) {
    TableColumn& column = table.columns.emplace_back();
    column.name = row.GetText(0);
    column.type = TypeOf(row.GetText(1), row.GetText(2));
    column.inPrimaryKey = row.GetInteger(3) != 0;
    column.hidden = row.GetInteger(4) == kHiddenColumn;
    column.generated = row.GetInteger(4) > kHiddenColumn;
    column.nullable = row.GetInteger(5) == 0;
  }
  // This must follow the loop, because the choice depends on the columns and on whether they may
  // be NULL.
  if (table.kind == Table::Kind::Base) ChooseKey(table);
} catch (const Error& error) {
  // A view whose tables are gone has no columns, but can still be listed and dropped.
  if (!IsFaultOfStatement(error)) throw;
}

// Prefers the primary key. Otherwise it takes the first of SQLite's names for the row number that
// no real column hides. If a table uses all three names for columns, the key stays empty and
// numbered stays false.
void Schema::ChooseKey(Table& table) {
  table.key = PrimaryKeyOf(table.columns);
  if (!table.key.empty()) return;
  for (const char* name : {"rowid", "_rowid_", "oid"}) {
    if (std::ranges::any_of(table.columns, [&](const Column& column) { return SameName(column.name, name); }))
      continue;
    table.key = {name};
    table.numbered = true;
    table.watched = FDatabase
                        .Prepare("select 1 from " + table.database +
                                     ".sqlite_schema where tbl_name = ? and name glob ? || '*'",
                                 table.name, kEraTriggerPrefix)
                        .Step();
    return;
  }
}

// SQLite reports little about the type of a computed column, so the text after the view's "as" is
// translated again and the result's types are taken over by position. They are assigned only once
// the translation has succeeded, so a failure leaves the columns as they were read.
void Schema::InferViewColumns(Table& view, std::string definition) try {
  const SqlText text(std::move(definition));
  TokenReader reader(text.GetTokens());
  reader.TakeUntil("as");
  reader.Expect("as");
  const Form form = view.database == "temp" ? Form::Statement : Form::StoredView;
  const std::vector<Column> columns = Translate(reader.TakeRest(), form, *this, nullptr).columns;
  // Without equal counts the positions would not correspond, so nothing is taken over.
  if (columns.size() != view.columns.size()) return;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    view.columns[i].type = columns[i].type;
    view.columns[i].nullable = columns[i].nullable;
  }
} catch (const Error& error) {
  // The view was made by another program, and keeps the types that SQLite gives it.
  if (!IsFaultOfStatement(error)) throw;
}

// Replaces a row left under the same name, so the new owner wins. A table without a row here
// counts as belonging to kOwnerId in Find.
void Schema::NoteCreated(std::string_view name, std::int64_t ownerId) {
  FDatabase.Execute("insert or replace into main.kestrune_owners values (?, ?)", name, ownerId);
}

void Schema::NoteRenamed(std::string_view name, std::string_view newName) {
  NoteDropped(newName);
  FDatabase.Execute("update main.kestrune_owners set table_name = ? where table_name = ?", newName, name);
}

void Schema::NoteDropped(std::string_view name) {
  FDatabase.Execute("delete from main.kestrune_owners where table_name = ?", name);
}

}  // namespace embedded
