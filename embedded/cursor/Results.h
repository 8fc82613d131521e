#pragma once

#include <memory>
#include <vector>

#include "embedded/cursor/RowStore.h"
#include "embedded/sql/Translation.h"

namespace embedded {

/// The rows of one query, as they were when it ran.
struct ResultSet {
  std::shared_ptr<const Translation> query;
  RowStore rows;
  bool keyed = false;  ///< Whether the rows have their keys in the query's base table, and so can be changed.
  std::vector<OwnedValue> rowParameters;  ///< For the base table's `rowSql`.
};

/// The result sets of one run of a statement. They are used again for the next run.
class Results {
 public:
  ResultSet& Add() {
    if (FCount == FSets.size()) FSets.emplace_back();
    return FSets[FCount++];
  }

  /// Gives back the memory of large results.
  void Clear() {
    for (; FCount > 0; --FCount) FSets[FCount - 1].rows.Reset(0);
  }

  std::size_t GetCount() const { return FCount; }
  ResultSet& operator[](std::size_t index) { return FSets[index]; }

 private:
  std::vector<ResultSet> FSets;
  std::size_t FCount = 0;
};

}  // namespace embedded
