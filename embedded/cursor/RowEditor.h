#pragma once

#include <optional>
#include <span>
#include <vector>

#include "embedded/connection/Connection.h"
#include "embedded/cursor/Results.h"
#include "embedded/storage/Sqlite.h"

namespace embedded {

using Row = std::vector<OwnedValue>;

/// Reads and changes single rows of a keyed result in its base table. A row is found by the key that it
/// holds; when it is no longer there, the answer is none or false and nothing is changed.
class RowEditor {
 public:
  /// A new value for the table's column behind a column of the result.
  struct Assignment {
    std::size_t column;
    Value value;
  };

  RowEditor(Connection& connection, const ResultSet& set)
      : FConnection(connection), FSet(set), FTable(*set.query->base) {}

  std::optional<Row> Read(std::span<const Value> row);
  /// These give the row as it then is.
  std::optional<Row> Update(std::span<const Value> row, std::span<const Assignment> assignments);
  std::optional<Row> Insert(std::span<const Assignment> assignments);
  bool Delete(std::span<const Value> row);

 private:
  std::vector<Value> KeyOf(std::span<const Value> row) const;
  std::string KeyCondition() const;
  std::optional<Row> Change(std::string sql, std::span<const Value> values);
  std::optional<Row> ReadByKey(const std::optional<Row>& key);

  Connection& FConnection;
  const ResultSet& FSet;
  const BaseTable& FTable;
};

}  // namespace embedded
