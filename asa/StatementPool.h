#pragma once

#include <vector>

#include "asa/Client.h"

namespace kestrune {

struct TAsaStatement {
  esql::StatementNumber FStatement;
  bool FTaken = true;
};

/// The statement numbers that a connection has used, so that one which was dropped serves the next prepare.
/// It never calls the library.
class TAsaStatementPool {
 public:
  explicit TAsaStatementPool(const TAsaClient& client) : FClient(client) {}

  /// The first free number, which stays free until `Use`; 0, for the library to choose, when there is none.
  esql::StatementNumber Next() const;
  /// Marks a number as taken. Library versions 4 and 5 don't reuse numbers, so with them none is kept.
  void Use(esql::StatementNumber statement);
  /// Marks a number as free, if it is in the pool.
  void Drop(esql::StatementNumber statement);
  /// None for a number that is not in the pool. Good until the pool changes.
  TAsaStatement* Find(esql::StatementNumber statement);
  void Clear() { FItems.clear(); }

 private:
  const TAsaClient& FClient;
  std::vector<TAsaStatement> FItems;
};

}  // namespace kestrune
