/// A cursor's dealings with its base table.

#include <algorithm>

#include "embedded/cursor/Cursor.h"
#include "embedded/statement/Savepoint.h"
#include "embedded/values/Convert.h"
#include "embedded/values/HostValues.h"

namespace embedded {
namespace {

bool HasValue(const esql::Tsqlvar& entry) { return entry.sqldata || entry.GetIndicator() < 0; }

/// A change and the reading that follows it succeed or fail together.
void ChangeWhole(Connection& connection, auto change) {
  connection.Change([&] {
    Savepoint savepoint(connection);
    change();
    savepoint.Keep();
  });
}

}  // namespace

Outcome Cursor::Update(esql::Tsqlda* changes) {
  RowEditor editor = Editor();
  const std::vector<Column>& columns = FSet->query->columns;
  const std::span<esql::Tsqlvar> entries = EntriesOf(changes, columns.size());
  std::vector<std::string> buffers(columns.size());
  std::vector<RowEditor::Assignment> assignments;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!HasValue(entries[i]) && entries[i].sqlname.length == 0) continue;
    if (FSet->query->base->origins[i].empty())
      throw Error(Code::NotUpdatable, columns[i].name + " is computed, and cannot be changed");
    assignments.push_back({i, NewValue(entries[i], i, buffers[i])});
  }

  if (!LoadCurrent() || IsCurrentDeleted()) return {Code::NoRow};
  std::optional<Row> row;
  ChangeWhole(FConnection, [&] { row = editor.Update(FRow, assignments); });
  if (!row) return {Code::NoRow};
  ReplaceCurrent({std::move(*row)});
  return {Code::Ok, 1};
}

Outcome Cursor::Delete() {
  RowEditor editor = Editor();
  if (!LoadCurrent() || IsCurrentDeleted()) return {Code::NoRow};
  ChangedRow kept{{FRow.begin(), FRow.end()}, true};
  bool found = false;
  ChangeWhole(FConnection, [&] { found = editor.Delete(FRow); });
  if (!found) return {Code::NoRow};
  ReplaceCurrent(std::move(kept));
  return {Code::Ok, 1};
}

Outcome Cursor::Insert(esql::Tsqlda* values, esql::Tsqlda* inserted) {
  RowEditor editor = Editor();
  const std::vector<Column>& columns = FSet->query->columns;
  const std::vector<std::string>& origins = FSet->query->base->origins;
  const std::span<esql::Tsqlvar> entries = EntriesOf(values, columns.size());
  std::vector<std::string> buffers(columns.size());
  std::vector<RowEditor::Assignment> assignments;
  // A copy of a fetched row has values for the computed columns too; they are passed over.
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (HasValue(entries[i]) && !origins[i].empty())
      assignments.push_back({i, NewValue(entries[i], i, buffers[i])});

  std::optional<ChangedRow> row;
  ChangeWhole(FConnection, [&] {
    if (std::optional<Row> stored = editor.Insert(assignments)) row = {std::move(*stored)};
    if (!row || !inserted) return;
    Load(*row);
    WriteRow(EntriesOf(inserted, columns.size()), FRow, columns, Cutting::LongValues);
  });
  if (!row) return {Code::NoRow};
  NoteChange({.number = 0, .before = {}, .insertion = ++FInsertions, .insert = true});
  FInserted = std::move(row);
  FLongValue.reset();
  return {Code::Ok, 1};
}

bool Cursor::ReadAgain(std::int64_t number) {
  if (const auto changed = FChanged.find(number); changed != FChanged.end() && changed->second.deleted)
    return false;
  Load(number);
  std::optional<Row> row = Editor().Read(FRow);
  if (row) FChanged[number] = {std::move(*row)};
  return row.has_value();
}

bool Cursor::IsCurrentDeleted() const {
  if (FInserted) return FInserted->deleted;
  const auto changed = FChanged.find(FPosition);
  return changed != FChanged.end() && changed->second.deleted;
}

void Cursor::ReplaceCurrent(ChangedRow row) {
  ChangedRow& current = FInserted ? *FInserted : FChanged[FPosition];
  NoteChange({.number = FInserted ? 0 : FPosition, .before = current, .insertion = FInsertions});
  current = std::move(row);
  FLongValue.reset();
}

void Cursor::NoteChange(Undo undo) {
  // The changes of a transaction that has ended stay.
  if (const std::uint64_t transaction = FConnection.GetTransactionNumber(); transaction != FUndoTransaction) {
    FUndo.clear();
    FUndoTransaction = transaction;
  }
  // A row that had not been changed shows the kept row again.
  if (undo.number != 0 && undo.before && undo.before->values.empty()) undo.before.reset();
  FUndo.push_back(std::move(undo));
}

void Cursor::TakeBackChanges() {
  for (auto undo = FUndo.rbegin(); undo != FUndo.rend(); ++undo) {
    if (undo->number != 0) {
      if (undo->before)
        FChanged[undo->number] = std::move(*undo->before);
      else
        FChanged.erase(undo->number);
    } else if (FInserted && undo->insertion == FInsertions) {
      // An inserted row is shown only while it is current; once a fetch has passed it, nothing shows it.
      if (undo->insert)
        FInserted->deleted = true;
      else
        *FInserted = std::move(*undo->before);
    }
  }
  FUndo.clear();
  FLongValue.reset();
}

RowEditor Cursor::Editor() {
  if (!FSet || !FSet->keyed)
    throw Error(Code::NotUpdatable, "The cursor is read-only, or its rows are not those of one table");
  return {FConnection, *FSet};
}

Value Cursor::NewValue(const esql::Tsqlvar& entry, std::size_t column, std::string& buffer) {
  const DataType& type = FSet->query->columns[column].type;
  Value value = ReadEntry(entry, FVariables, buffer);
  // Bytes come in the encoding in which the column is fetched, and a column without a type is fetched as
  // ANSI.
  const bool fromVariable = (entry.sqltype & esql::kTypeMask) == esql::Type::Variable;
  if (value.kind == Value::Kind::Bytes &&
      (type.Is(Family::AnsiText) || (fromVariable && type.Is(Family::Any))))
    value = Value::OfText(DecodeAnsi(value.data, buffer));
  return ToStored(value, type, FSet->query->base->origins[column], buffer);
}

}  // namespace embedded
