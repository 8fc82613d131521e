#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "embedded/connection/Connection.h"
#include "embedded/cursor/RowEditor.h"
#include "embedded/values/Variables.h"

namespace embedded {

/// A position in the results of a statement, which are read as far as they are fetched. It holds no lock and
/// outlives transactions. A call that fails leaves it where it was; one that fails while it reads rows also
/// ends the reading, and only the rows read before stay.
class Cursor {
 public:
  Cursor(Connection& connection, Variables& variables) : FConnection(connection), FVariables(variables) {}

  /// To open the cursor, close it, have a statement fill these, and call `Open`.
  Results& GetResults() { return FResults; }
  Outcome Open() {
    FOpen = true;
    return Enter(0);
  }
  Outcome Resume();
  void Close() {
    // Each open closes first, and a cursor that is closed and empty has nothing to let go of.
    if (FOpen || FResults.GetCount() != 0) LetGo();
  }
  bool IsOpen() const { return FOpen; }
  /// Reads the rest of the present result set, unless its reading has failed.
  void Finish() {
    if (FSet) FSet->Finish();
  }
  /// Whether a result set has rows left to read.
  bool IsReading() {
    for (std::size_t i = 0; i < FResults.GetCount(); ++i)
      if (FResults[i].reading) return true;
    return false;
  }

  /// Of the present result set; none when no set is left.
  const Translation* GetQuery() const { return FSet ? FSet->query.get() : nullptr; }
  /// The same, for a caller that holds on to it.
  const std::shared_ptr<const Translation>& GetSharedQuery() const {
    static const std::shared_ptr<const Translation> none;
    return FSet ? FSet->query : none;
  }

  /// Moves and, with a descriptor, gives up to `rows` rows from there on. It then stands on the last of them.
  Outcome Fetch(esql::FetchOp op, std::int32_t offset, esql::Tsqlda* descriptor, std::size_t rows, bool lock);
  Outcome GetData(std::size_t column, std::int32_t offset, esql::Tsqlda* descriptor);

  Outcome Update(esql::Tsqlda* changes);
  Outcome Delete();
  Outcome Insert(esql::Tsqlda* values, esql::Tsqlda* inserted);
  /// Takes back the changes that it made in the transaction numbered so, which was rolled back.
  void UndoChanges(std::uint64_t transaction) {
    if (!FUndo.empty() && transaction == FUndoTransaction) TakeBackChanges();
  }

 private:
  /// A row that takes the place of a kept one, or was inserted.
  struct ChangedRow {
    Row values;
    bool deleted = false;  ///< By this cursor. Its key may since have gone to another row.
  };

  /// A change of the transaction that is running, and what the cursor showed before it.
  struct Undo {
    std::int64_t number;  ///< The row's, or 0 for an inserted row.
    std::optional<ChangedRow> before;
    std::uint64_t insertion;  ///< Of an inserted row: which insert made it.
    bool insert = false;      ///< The insert itself.
  };

  /// The bytes that the pieces of a long value are taken from.
  struct LongValue {
    std::size_t column;
    std::string_view bytes;
  };

  // In line, as each open comes here.
  Outcome Enter(std::size_t set) {
    FSetIndex = set;
    FSet = set < FResults.GetCount() ? &FResults[set] : nullptr;
    StartOver();
    if (!FSet) return {Code::NoResultSet};
    // Mostly the row of the last open, which has the width already.
    if (FRow.size() != FSet->rows.GetWidth()) FRow.resize(FSet->rows.GetWidth());
    // Of a result that is still being read, the rows so far are the least there are.
    const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(GetCount(), INT32_MAX));
    return {Code::Ok, FSet->IsComplete() ? count : -count};
  }
  void LetGo();
  /// Before the first row of the present result set, if any, with nothing of the last one kept.
  void StartOver() {
    FPosition = 0;
    // Only a cursor that changes rows has any to forget.
    if (!FChanged.empty() || FInserted || !FUndo.empty()) ForgetChanges();
    FLongValue.reset();
  }
  // Kept out of the opens and closes of a cursor that changes nothing, which it would slow down.
  [[gnu::noinline]] void ForgetChanges();
  std::int64_t GetCount() const { return static_cast<std::int64_t>(FSet->rows.GetCount()); }
  bool HasRow(std::int64_t number) const;
  void Load(std::int64_t number);
  void Load(const ChangedRow& row);
  bool LoadCurrent();
  void ReplaceCurrent(ChangedRow row);
  void NoteChange(Undo undo);
  [[gnu::noinline]] void TakeBackChanges();
  bool IsCurrentDeleted() const;
  bool ReadAgain(std::int64_t number);
  RowEditor Editor();
  Value NewValue(const esql::Tsqlvar& entry, std::size_t column, std::string& buffer);

  Connection& FConnection;
  Variables& FVariables;
  Results FResults;
  bool FOpen = false;
  std::size_t FSetIndex = 0;
  ResultSet* FSet = nullptr;
  /// Rows count from 1; 0 is before the first, and one more than all is after the last.
  std::int64_t FPosition = 0;
  std::vector<Value> FRow;  ///< The row loaded last.
  std::map<std::int64_t, ChangedRow> FChanged;
  std::optional<ChangedRow> FInserted;  ///< The current row from an insert to the next fetch.
  std::uint64_t FInsertions = 0;        ///< Inserts so far, the last of which made `FInserted`.
  std::vector<Undo> FUndo;              ///< In the order of the changes.
  std::uint64_t FUndoTransaction = 0;
  std::optional<LongValue> FLongValue;
  std::string FLongBuffer;
};

}  // namespace embedded
