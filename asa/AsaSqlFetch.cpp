/// Fetching blocks of rows and moving the cursor.
///
/// Moves are relative to the server's cursor, which stands on the last row of the block, or at `FRowPos` when
/// the block is empty. Row -1 is the place before the first row, and row `FRowCount` that after the last.

#include <algorithm>
#include <limits>

#include "asa/AsaSqlOperation.h"

namespace kestrune {
namespace {

using esql::FetchOp;
using esql::Code::NoRow;

/// The engine that leaves its cursor one row beyond a block that it could not fill.
constexpr int kOvershootingEngine = 6;

int Saturated(std::int64_t value) {
  constexpr int kMost = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp<std::int64_t>(value, -kMost, kMost));
}

}  // namespace

bool TAsaSQL::First() {
  Require(GetOpened(), ZEL_ERR_CURS_NOT_OPENED);
  return InternalFetchFirst();
}

bool TAsaSQL::InternalFetchFirst() {
  return Run([&] {
    ForgetPosition();
    FBOF = FEOF = FetchBlock(FetchOp::Absolute, 1) == NoRow;
    if (std::exchange(FFirstFetchOp, false)) ShrinkBlock();
    if (FFetchedRows > 0) FRowPos = 0;
    KeepCountAhead();
    return ConvertFetchedBuffers();
  });
}

bool TAsaSQL::Last() {
  Require(GetOpened(), ZEL_ERR_CURS_NOT_OPENED);
  return Run([&] {
    ForgetPosition();
    NeedExactRowCount();
    // A block that would start before the first row finds nothing.
    const int rows = FRowCount > 0 ? std::min(FFetchCount, FRowCount) : FFetchCount;
    FBOF = FEOF = FetchBlock(FetchOp::Absolute, -rows) == NoRow;
    FFetchPos = std::max(FFetchedRows - 1, 0);
    FRowPos = FFetchedRows > 0 ? FRowCount - 1 : FRowCount;
    return ConvertFetchedBuffers();
  });
}

bool TAsaSQL::Next() {
  Require(GetOpened(), ZEL_ERR_CURS_NOT_OPENED);
  return InternalFetchNext();
}

bool TAsaSQL::InternalFetchNext() {
  if (FFetchPos + 1 >= FFetchedRows) return Run([&] { return FetchFollowing(); });
  ++FFetchPos;
  ++FRowPos;
  return ConvertFetchedBuffers();
}

bool TAsaSQL::FetchFollowing() {
  RecoverPosition();
  const bool atEnd = FetchBlock(FetchOp::Relative, 1) == NoRow;
  if (!std::exchange(FEOF, atEnd)) ++FRowPos;
  if (atEnd) {
    FRowCount = std::max(FRowPos, 0);
    FRowCountIsExact = true;
  }
  if (FFetchedRows > 0) FBOF = false;
  if (std::exchange(FFirstFetchOp, false)) ShrinkBlock();
  KeepCountAhead();
  return ConvertFetchedBuffers();
}

bool TAsaSQL::Prev() {
  Require(GetOpened(), ZEL_ERR_CURS_NOT_OPENED);
  if (FFetchPos > 0) {
    --FFetchPos;
    --FRowPos;
    return ConvertFetchedBuffers();
  }
  if (FBOF) {
    FRowPos = -1;
    ShowNoRow();
    return false;
  }
  return Run([&] {
    RecoverPosition();
    const int target = FRowPos - 1;
    const int serverRow = ServerRow();
    // A block that would start before the first row finds nothing, which is right only when no row is wanted.
    const int first = target < 0 ? serverRow - FFetchCount : std::max(serverRow - FFetchCount, 0);
    FBOF = FetchBlock(FetchOp::Relative, first - serverRow) == NoRow;
    if (FBOF) {
      FRowPos = -1;
    } else {
      FFetchPos = std::max(std::min(target - first, FFetchedRows - 1), 0);
      FRowPos = first + FFetchPos;
      FEOF = false;
    }
    return ConvertFetchedBuffers();
  });
}

bool TAsaSQL::Curr() {
  Require(GetOpened(), ZEL_ERR_CURS_NOT_OPENED);
  return Run([&] {
    RecoverPosition();
    if (FFetchCount > 1 && FFetchedRows > 0) GoToRow(FRowPos);
    FetchBlock(FetchOp::Relative, 0);
    ShrinkBlock();
    KeepCountAhead();
    return ConvertFetchedBuffers();
  });
}

bool TAsaSQL::Lock() {
  Require(!FReadOnly, ZEL_ERR_CURS_READ_ONLY);
  Require(GetOpened(), ZEL_ERR_CURS_NOT_OPENED);
  return Run([&] {
    RecoverPosition();
    SingleFetch(FetchOp::Relative, 0, esql::FetchOption::Lock);
    return true;
  });
}

bool TAsaSQL::InternalMoveToFirst() {
  return Run([&] {
    ParkBeforeFirst();
    return true;
  });
}

bool TAsaSQL::InternalMoveToLast() {
  return Run([&] {
    ParkAfterLast();
    return true;
  });
}

bool TAsaSQL::InternalMoveTo(int rowPos) {
  return Run([&] {
    RecoverPosition();
    GoToRow(rowPos);
    KeepCountAhead();
    return true;
  });
}

void TAsaSQL::ParkBeforeFirst() {
  ForgetPosition();
  FEOF = MoveCursor(FetchOp::Absolute, 1).Code == NoRow;
  if (!FEOF) MoveCursor(FetchOp::Relative, -1);
  FBOF = true;
  ShowNoRow();
}

void TAsaSQL::ParkAfterLast() {
  ForgetPosition();
  NeedExactRowCount();
  FBOF = MoveCursor(FetchOp::Absolute, -1).Code == NoRow;
  if (!FBOF) MoveCursor(FetchOp::Relative, 1);
  FEOF = true;
  FRowPos = FRowCount;
  ShowNoRow();
}

/// Whether the server's cursor stands one row beyond the last of a block that it could not fill.
bool TAsaSQL::StandsBeyondBlock() const {
  return FAsaSession->GetEngineVersion() == kOvershootingEngine && FFetchedRows > 0 &&
         FFetchedRows < FFetchCount;
}

void TAsaSQL::GoToRow(int rowPos) {
  const bool overshot = StandsBeyondBlock();
  const int offset = Saturated(std::int64_t{rowPos} - ServerRow() - (overshot ? 1 : 0));
  const TOutcome moved = MoveCursor(FetchOp::Relative, offset);
  if (moved.Code != NoRow)
    FBOF = FEOF = false;
  else if (moved.Count < 0 || offset < 0)
    return ParkBeforeFirst();
  else if (moved.Count > 0 || offset > 0)
    return ParkAfterLast();
  else if (rowPos < 0)
    FBOF = true;
  FRowPos = rowPos;
  ShowNoRow();
}

}  // namespace kestrune
