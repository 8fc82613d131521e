/*
 * Finds one row of a base table by the values of its key columns, and changes or rereads it there.
 * Changes are built as SQL text with their values bound as parameters, and run with a `returning`
 * clause that gives the key of the row they touched. Updates and inserts then select by that key,
 * so the caller gets the row as the table now holds it; no key means no row.
 */
#include "embedded/cursor/RowEditor.h"

#include "embedded/catalogue/RowNumbers.h"
#include "embedded/values/SqliteValues.h"

namespace embedded {
namespace {

/// The statement's row, after running it to its end, which is where a change may still fail.
std::optional<Row> SoleRow(SqliteStatement& statement) {
  if (!statement.Step()) return std::nullopt;
  Row row;
  for (int i = 0; i < sqlite3_column_count(statement.Get()); ++i) row.emplace_back(ColumnOf(statement, i));
  // A second row means that the key matches more than one, so it no longer identifies a row.
  if (statement.Step()) throw Error(Code::SchemaChanged);
  return row;
}

void AppendItem(std::string& list, std::string_view item) {
  list.append(list.empty() ? "" : ", ").append(item);
}

}  // namespace

std::optional<Row> RowEditor::Read(std::span<const Value> row) {
  Row key;
  for (const Value& value : KeyOf(row)) key.emplace_back(value);
  std::optional<Row> fresh = ReadByKey(key);
  // In a numbered table a matching key is not enough: the row found must also pass `IsSameRow`
  // against the caller's, or it counts as gone.
  if (fresh && FTable.numbered && !IsSameRow(row, *fresh)) fresh.reset();
  return fresh;
}

std::optional<Row> RowEditor::Update(std::span<const Value> row, std::span<const Assignment> assignments) {
  if (assignments.empty()) return Read(row);
  // `KeyCondition` compares the key alone, so the rest of the row is checked before the change.
  if (FTable.numbered && !Read(row)) return std::nullopt;
  std::string list;
  std::vector<Value> values;
  for (const Assignment& assignment : assignments) {
    AppendItem(list, QuoteName(FTable.origins[assignment.column]) + " = ?");
    values.push_back(assignment.value);
  }
  // The key goes last, as parameters are bound by position and the `where` marks follow those of
  // `set`.
  for (const Value& value : KeyOf(row)) values.push_back(value);
  // SQLite returns the values after an update, so a row whose key was just changed is still found.
  return ReadByKey(Change("update " + FTable.sqlName + " set " + list + KeyCondition(), values));
}

std::optional<Row> RowEditor::Insert(std::span<const Assignment> assignments) {
  std::string names;
  std::string marks;
  std::vector<Value> values;
  for (const Assignment& assignment : assignments) {
    AppendItem(names, QuoteName(FTable.origins[assignment.column]));
    AppendItem(marks, "?");
    values.push_back(assignment.value);
  }
  // Columns a and b give `(a, b) values (?, ?)`; with no assignments the table's defaults fill the
  // row.
  const std::string row = values.empty() ? " default values" : "(" + names + ") values (" + marks + ")";
  return ReadByKey(Change("insert into " + FTable.sqlName + row, values));
}

bool RowEditor::Delete(std::span<const Value> row) {
  if (FTable.numbered && !Read(row)) return false;
  return Change("delete from " + FTable.sqlName + KeyCondition(), KeyOf(row)).has_value();
}

std::vector<Value> RowEditor::KeyOf(std::span<const Value> row) const {
  std::vector<Value> key;
  for (const std::size_t position : FTable.keyPositions) key.push_back(row[position]);
  return key;
}

std::string RowEditor::KeyCondition() const {
  std::string condition;
  for (const std::string& column : FTable.key)
    condition += (condition.empty() ? " where " : " and ") + QuoteName(column) + " = ?";
  return condition;
}

/// Gives the key of the row that was changed.
std::optional<Row> RowEditor::Change(std::string sql, std::span<const Value> values) {
  std::string key;
  for (const std::string& column : FTable.key) AppendItem(key, QuoteName(column));
  SqliteStatement statement = FConnection.PrepareOnUsersTable(sql.append(" returning ").append(key));
  int parameter = 0;
  for (const Value& value : values) BindValue(statement, ++parameter, value);
  return SoleRow(statement);
}

std::optional<Row> RowEditor::ReadByKey(const std::optional<Row>& key) {
  if (!key) return std::nullopt;
  SqliteStatement statement = FConnection.PrepareOnUsersTable(FTable.rowSql);
  int parameter = 0;
  for (const OwnedValue& value : FSet.rowParameters) BindValue(statement, ++parameter, value.Get());
  for (const OwnedValue& value : *key) BindValue(statement, ++parameter, value.Get());
  std::optional<Row> row = SoleRow(statement);
  // Compared after stepping, since SQLite may prepare a statement anew then if the schema has
  // changed.
  if (ColumnNames(statement) != FTable.rowNames) throw Error(Code::SchemaChanged);
  return row;
}

}  // namespace embedded
