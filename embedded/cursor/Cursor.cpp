#include "embedded/cursor/Cursor.h"

#include <algorithm>
#include <string>

#include "embedded/connection/Workspace.h"
#include "embedded/values/HostValues.h"

namespace embedded {

Outcome Cursor::Resume() { return Enter(FSetIndex + 1); }

void Cursor::LetGo() {
  FOpen = false;
  FResults.Clear();
  FSetIndex = 0;
  FSet = nullptr;
  StartOver();
}

Outcome Cursor::Fetch(esql::FetchOp op, std::int32_t offset, esql::Tsqlda* descriptor, std::size_t rows,
                      bool lock) {
  const bool relative = op == esql::FetchOp::Relative;
  if (!relative && op != esql::FetchOp::Absolute) throw Error(Code::BadArgument, "Unknown kind of fetch");
  if (rows == 0) throw Error(Code::BadArgument, "A fetch needs room for one row at least");
  if (!FSet) return {Code::NoRow};
  const std::vector<Column>& columns = FSet->query->columns;
  const std::span<esql::Tsqlvar> entries =
      descriptor ? EntriesOf(descriptor, rows * columns.size()) : std::span<esql::Tsqlvar>();

  const bool stays = relative && offset == 0;
  // A row that is read again, or locked, must be the table's latest.
  if (lock || (FSet->keyed && stays && descriptor)) FConnection.GetWorkspace().FinishReading();
  if (!relative && offset < 0) FSet->ReadUpTo(INT64_MAX);
  const std::int64_t first = offset + (relative ? FPosition : offset < 0 ? GetCount() + 1 : 0);
  // Of a block, the rows before one that the query fails on are given, and the next fetch fails.
  FSet->ReadUpTo(first, first + static_cast<std::int64_t>(descriptor ? rows : 1) - 1);
  const std::int64_t end = GetCount() + 1;
  if (lock && (HasRow(first) || FInserted)) FConnection.BeginWrite();
  // A caller who only locks the inserted row still shows it, and must not be moved on to another.
  if (lock && stays && !descriptor && FInserted) return {Code::Ok, 1};

  FLongValue.reset();
  const bool again = FSet->keyed && (lock || (stays && descriptor));
  const bool found = HasRow(first) && (!again || ReadAgain(first));
  const std::int64_t count = descriptor ? std::min<std::int64_t>(rows, end - first) : 1;
  // A row that has not changed goes from the store to the block without becoming `FRow`. What is the same for
  // every row of the block is found once.
  RowStore& store = FSet->rows;
  const std::size_t width = store.GetWidth();
  const bool anyChanged = !FChanged.empty();
  std::string buffer;
  const esql::Tsqlvar* block = entries.data();
  for (std::int64_t number = first; found && descriptor && number < first + count; ++number) {
    const std::span<const esql::Tsqlvar> rowEntries(block, columns.size());
    block += columns.size();
    if (anyChanged && FChanged.contains(number)) {
      Load(number);
      WriteRow(rowEntries, FRow, columns, Cutting::LongValues);
      continue;
    }
    store.ReadPacked(number - 1, [&](const char* row) {
      return WritePackedRow(rowEntries, row, width, columns, Cutting::LongValues, buffer);
    });
  }
  FInserted.reset();
  FPosition = found ? first + count - 1 : std::clamp<std::int64_t>(first, 0, end);
  return found ? Outcome{Code::Ok, static_cast<std::int32_t>(count)} : Outcome{Code::NoRow};
}

Outcome Cursor::GetData(std::size_t column, std::int32_t offset, esql::Tsqlda* descriptor) {
  const esql::Tsqlvar& entry = EntriesOf(descriptor, 1).front();
  if (!LoadCurrent()) return {Code::NoRow};
  const std::vector<Column>& columns = FSet->query->columns;
  if (column >= columns.size() || offset < 0)
    throw Error(Code::BadArgument, "There is no such column or offset");

  if (!FLongValue || FLongValue->column != column) {
    FLongValue.reset();
    FLongValue = {column, BytesOf(FRow[column], columns[column].type, FLongBuffer)};
  }
  const std::string_view bytes = FLongValue->bytes;
  const bool whole = WritePiece(entry, bytes.substr(std::min<std::size_t>(offset, bytes.size())));
  if (FRow[column].IsNull()) entry.SetIndicator(esql::kNullIndicator);
  return {whole ? Code::Ok : Code::Truncated};
}

void Cursor::ForgetChanges() {
  FChanged.clear();
  FInserted.reset();
  FUndo.clear();
}

bool Cursor::HasRow(std::int64_t number) const { return FSet && number > 0 && number <= GetCount(); }

void Cursor::Load(std::int64_t number) {
  if (const auto changed = FChanged.find(number); changed != FChanged.end())
    Load(changed->second);
  else
    FSet->rows.Read(number - 1, FRow);
}

void Cursor::Load(const ChangedRow& row) {
  std::ranges::transform(row.values, FRow.begin(), &OwnedValue::Get);
}

bool Cursor::LoadCurrent() {
  if (FInserted)
    Load(*FInserted);
  else if (HasRow(FPosition))
    Load(FPosition);
  else
    return false;
  return true;
}

}  // namespace embedded
