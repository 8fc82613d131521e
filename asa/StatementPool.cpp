/*
 * Keeps a list of statement numbers, each with a flag that says whether it is in use. Dropping one
 * only clears the flag, which is what lets Next find it again.
 */
#include "asa/StatementPool.h"

#include <algorithm>

namespace kestrune {

esql::StatementNumber TAsaStatementPool::Next() const {
  const auto item = std::ranges::find(FItems, false, &TAsaStatement::FTaken);
  return item != FItems.end() ? item->FStatement : 0;
}

void TAsaStatementPool::Use(esql::StatementNumber statement) {
  // A number already listed is marked again, so reusing one adds no duplicate.
  if (TAsaStatement* item = Find(statement))
    item->FTaken = true;
  else if (FClient.GetVersion() > 5)
    FItems.push_back({statement});
}

void TAsaStatementPool::Drop(esql::StatementNumber statement) {
  if (TAsaStatement* item = Find(statement)) item->FTaken = false;
}

TAsaStatement* TAsaStatementPool::Find(esql::StatementNumber statement) {
  const auto item = std::ranges::find(FItems, statement, &TAsaStatement::FStatement);
  return item != FItems.end() ? &*item : nullptr;
}

}  // namespace kestrune
