/// The block of fetched rows, and keeping it in step with the server's cursor.

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "asa/AsaSqlOperation.h"
#include "core/Util.h"

namespace kestrune {
namespace {

/// The most rows that a look beyond an estimated count reads ahead.
constexpr int kFarthestLook = 4096;

}  // namespace

/// A result begins: the cursor stands before its first row. A negative count is an estimate.
void TAsaSQL::StartResult(int rowCount) {
  ForgetPosition();
  FFetchPos = FFetchedRows = 0;
  FRowCount = std::abs(rowCount);
  FRowCountIsExact = rowCount >= 0;
  FPositionLost = false;
  FLookFailure.reset();
}

/// Before an absolute move, which leaves the statement before the first row when it fails.
void TAsaSQL::ForgetPosition() {
  FRowPos = -1;
  FBOF = FEOF = false;
}

/// Makes a call that moves the server's cursor, and empties the block.
TAsaSQL::TOutcome TAsaSQL::MoveServer(auto call) {
  TOutcome outcome{};
  FFetchPos = FFetchedRows = 0;
  FPositionLost = true;
  UndoOnFailure([&] { outcome = call(); }, [&] { ShowNoRow(); });
  FPositionLost = false;
  return outcome;
}

TAsaSQL::TOutcome TAsaSQL::MoveCursor(esql::FetchOp op, int offset) {
  return MoveServer([&] {
    FClient->dbpp_fetch.Holding(FCursorName.c_str(), op, offset, nullptr, nullptr, esql::FetchOption::None);
    return VerifyMove();
  });
}

/// After a move that the caller asked for, when a look beyond the count failed before. A server may answer
/// this move with a later error of its own, such as that the rest of the rows is lost: the first failure is
/// the one that tells what went wrong, and it is given instead, unless the connection is gone.
void TAsaSQL::RaiseLookFailure() {
  if (const int code = FClient->SqlCode(); code < 0 && !IsConnectionLost(code))
    throw TAsaFailure(*std::exchange(FLookFailure, std::nullopt));
}

/// A fetch without a descriptor, which leaves the buffers alone.
TAsaSQL::TOutcome TAsaSQL::SingleFetch(esql::FetchOp op, int offset, esql::FetchOption option) {
  FClient->dbpp_fetch.Holding(FCursorName.c_str(), op, offset, nullptr, nullptr, option);
  return Verify();
}

/// Answers the call's code.
int TAsaSQL::FetchBlock(esql::FetchOp op, int offset) {
  ClearBlock();
  const TOutcome fetched = MoveServer([&] {
    FClient->dbpp_fetch_array.Holding(FCursorName.c_str(), op, offset, sqlda_open.get(), nullptr,
                                      esql::FetchOption::None, static_cast<std::uint16_t>(FFetchCount));
    return VerifyMove();
  });
  if (fetched.Code != esql::Code::NoRow) TakeFetchedRows(fetched.Count);
  return fetched.Code;
}

/// After a move that failed, puts the server's cursor at `FRowPos` again.
void TAsaSQL::RecoverPosition() {
  if (!FPositionLost) return;
  SingleFetch(esql::FetchOp::Absolute, std::max(FRowPos, 0) + 1, esql::FetchOption::None);
  if (FRowPos < 0) SingleFetch(esql::FetchOp::Relative, -1, esql::FetchOption::None);
  FPositionLost = false;
}

/// A row that is reached from the end takes its number from the count, so an estimate won't do. This finds
/// the last row by bisection, and leaves the server's cursor anywhere.
void TAsaSQL::NeedExactRowCount() {
  if (FRowCountIsExact) return;
  const auto hasRows = [&](std::int64_t count) {
    return count <= std::numeric_limits<int>::max() &&
           MoveCursor(esql::FetchOp::Absolute, static_cast<int>(count)).Code != esql::Code::NoRow;
  };
  std::int64_t present = 0;
  std::int64_t absent = std::max(FRowCount, 1);
  for (; hasRows(absent); absent *= 2) present = absent;
  while (absent - present > 1) {
    const std::int64_t middle = (present + absent) / 2;
    (hasRows(middle) ? present : absent) = middle;
  }
  FRowCount = static_cast<int>(present);
  FRowCountIsExact = true;
}

/// After a move forward. An estimate must stay above the rows that moves have reached, so that a walk by row
/// numbers up to the count neither stops short nor passes the end. When the move has caught up with it, this
/// looks ahead as far again as it has come, but no further than `kFarthestLook` rows, so that the rows to
/// come back to are still among the library's newest; once a look finds nothing, it finds the last row by
/// bisection. The looks leave the block and the last error alone; one that fails leaves the count one above
/// the rows found, and its failure to the move that reaches the row.
void TAsaSQL::LookAhead() {
  const int reached = FFetchedRows > 0 ? ServerRow() + 1 : FRowPos + 1;
  if (reached < FRowCount) return;
  // Until the end is known, another row may follow: the move to it finds out, or reports why it can't.
  FRowCount = reached > 0 && reached < std::numeric_limits<int>::max() ? reached + 1 : reached;
  // A forward-only cursor can't come back from a look ahead; after a look that failed, the move that reaches
  // its row is to report the failure.
  if (InternalIsUniDirectional() || reached <= 0 || FLookFailure) return;

  bool failed = false;
  // Asks whether the result has a row of that number, counted from 1.
  const auto hasRow = [&](std::int64_t number) {
    if (failed) return false;
    FClient->dbpp_fetch.Holding(FCursorName.c_str(), esql::FetchOp::Absolute, static_cast<int>(number),
                                nullptr, nullptr, esql::FetchOption::None);
    failed = FClient->SqlCode() < 0;
    if (failed) FLookFailure = FAsaSession->ReadResult();
    return !failed && FClient->SqlCode() != esql::Code::NoRow;
  };
  std::int64_t present = reached;
  std::int64_t absent = std::min<std::int64_t>(std::int64_t{reached} + std::min(reached, kFarthestLook),
                                               std::numeric_limits<int>::max());
  if (absent > present && hasRow(absent)) {
    FRowCount = static_cast<int>(absent);
  } else if (!failed && absent > present) {
    while (absent - present > 1) {
      const std::int64_t middle = (present + absent) / 2;
      (hasRow(middle) ? present : absent) = middle;
    }
    // The rows found are there, and after a failure one more may be.
    FRowCount = static_cast<int>(failed ? present + 1 : present);
    FRowCountIsExact = !failed;
  }

  // Back to where the server stood.
  FClient->dbpp_fetch.Holding(FCursorName.c_str(), esql::FetchOp::Absolute,
                              reached + (StandsBeyondBlock() ? 1 : 0), nullptr, nullptr,
                              esql::FetchOption::None);
  if (FClient->SqlCode() < 0) {
    FFetchPos = FFetchedRows = 0;
    FPositionLost = true;
  }
}

void TAsaSQL::ShrinkBlock() { FFetchCount = std::clamp(FFetchedRows, 1, FFetchCount); }

void TAsaSQL::TrimFetchBuffer() {
  for (const TVeluneFieldDef& def : FFieldDefs) {
    if (def.GetDataType() != vtString && def.GetDataType() != vtWideString) continue;
    for (std::size_t row = 0; row < static_cast<std::size_t>(FFetchedRows); ++row)
      ZelTrimTrailBlanks(vcl::CharsOf(def.In(vcl::ByteSpan(FBuffer).subspan(row * FRecordSize))));
  }
}

/// Makes the block's row `FFetchPos` the current and the old row. True when the block has rows.
bool TAsaSQL::ConvertFetchedBuffers() {
  ShowBlockRow(FFetchPos);
  FBlobManager.ClearBlobs();
  FRowAccepted = FRowAppended = false;
  return FFetchedRows > 0;
}

/// Empties the block, and makes every column of the current row NULL.
void TAsaSQL::ShowNoRow() {
  FFetchPos = FFetchedRows = 0;
  ClearBlock();
  ConvertFetchedBuffers();
}

}  // namespace kestrune
