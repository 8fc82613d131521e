#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "embedded/cursor/RowStore.h"
#include "embedded/sql/Translation.h"
#include "embedded/storage/Sqlite.h"

namespace embedded {

/// The rows that a query that goes on running reads at a time: when it starts, and whenever more are wanted.
/// A result that ends within the first of them is complete when its cursor opens, and leaves no snapshot
/// behind.
inline constexpr std::int64_t kRowsAtATime = 256;

/// The rows of one query, as they were when it started.
///
/// A query may still be running: then `reading` stands on the next row, and its connection holds the snapshot
/// in which it started. It owns the copies of its parameters.
struct ResultSet {
  std::shared_ptr<const Translation> query;
  RowStore rows;
  bool keyed = false;  ///< Whether the rows have their keys in the query's base table, and so can be changed.
  std::vector<OwnedValue> rowParameters;  ///< For the base table's `rowSql`.
  SqliteStatement reading;                ///< Empty once every row is in `rows`, or the reading has failed.
  std::optional<Error> failure;           ///< What ended the reading before the last row.
  bool failureThrown = false;             ///< Once, as it is; later calls are told the cursor lost its rows.

  bool IsComplete() const { return !reading && !failure; }

  /// Adds the row that `statement` stands on to `rows`, or nothing when that fails.
  void AddRowOf(const SqliteStatement& statement);

  /// Reads on until `rows` holds `wanted` rows, and a few more, or all that there are. A failure of the
  /// reading ends it, leaves the rows read before it, and is thrown only when `rows` then holds fewer than
  /// `needed`: the first time as it is, and later as a `Code::CursorState`. What it throws is an `Error`.
  void ReadUpTo(std::int64_t needed, std::int64_t wanted) {
    // A complete result, as most are by their first fetch, has nothing to read and nothing to report.
    if (!IsComplete()) ReadOn(needed, wanted);
  }
  void ReadUpTo(std::int64_t count) { ReadUpTo(count, count); }
  /// What `ReadUpTo` does for a result that is not complete.
  void ReadOn(std::int64_t needed, std::int64_t wanted);
  /// Reads the rest, if the reading has not failed.
  void Finish() {
    if (reading) ReadUpTo(INT64_MAX);
  }
  void Stop() {
    reading = {};
    failure.reset();
    failureThrown = false;
  }
};

/// The result sets of one run of a statement. They are used again for the next run.
class Results {
 public:
  /// For a cursor that cannot move back, whose sets then keep no rows that it has passed.
  void SetForwardOnly(bool forwardOnly) { FForwardOnly = forwardOnly; }

  /// Gives a set that is neither reading nor holds a failure, as each is stopped when it is cleared.
  ResultSet& Add() {
    if (FCount == FSets.size()) FSets.emplace_back();
    FSets[FCount].rows.SetForwardOnly(FForwardOnly);
    return FSets[FCount++];
  }

  /// Gives back the memory of large results.
  void Clear() {
    for (; FCount > 0; --FCount) {
      ResultSet& set = FSets[FCount - 1];
      set.Stop();
      set.rows.GiveBackMemory();
    }
  }

  std::size_t GetCount() const { return FCount; }
  ResultSet& operator[](std::size_t index) { return FSets[index]; }

 private:
  std::vector<ResultSet> FSets;
  std::size_t FCount = 0;
  bool FForwardOnly = false;
};

}  // namespace embedded
