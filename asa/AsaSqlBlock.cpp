/// The block of fetched rows, and keeping it in step with the server's cursor.

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "asa/AsaSqlOperation.h"
#include "core/Util.h"

namespace kestrune {

/// A result begins: the cursor stands before its first row. A negative count is an estimate.
void TAsaSQL::StartResult(int rowCount) {
  ForgetPosition();
  FFetchPos = FFetchedRows = 0;
  FRowCount = std::abs(rowCount);
  FRowCountIsExact = rowCount >= 0;
  FPositionLost = false;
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
  return MoveServer([&] { return SingleFetch(op, offset, esql::FetchOption::None); });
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
    return Verify();
  });
  if (fetched.Code != esql::Code::NoRow) TakeFetchedRows(fetched.Count);
  return fetched.Code;
}

void TAsaSQL::TakeFetchedRows(int count) {
  FFetchedRows = std::clamp(count, 0, FFetchCount);
  // A call that found no row says nothing of what it may have left in the block.
  if (FFetchedRows > 0) NoteRowsWritten(FFetchedRows);
  if (ignore_blanks) TrimFetchBuffer();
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
  const std::size_t row = FFetchPos;
  const std::byte* values = FBuffer.data() + row * FRecordSize;
  const std::byte* nulls = FNullsBuffer.data() + row * FNullsBufSize;
  std::copy_n(values, FRecordSize, FCurrBuffer.data());
  std::copy_n(values, FRecordSize, FOldBuffer.data());
  std::copy_n(nulls, FNullsBufSize, FCurrNullsBuffer.data());
  std::copy_n(nulls, FNullsBufSize, FOldNullsBuffer.data());
  FBlobManager.ClearBlobs();
  return FFetchedRows > 0;
}

/// Empties the block, and makes every column of the current row NULL.
void TAsaSQL::ShowNoRow() {
  FFetchPos = FFetchedRows = 0;
  ClearBlock();
  ConvertFetchedBuffers();
}

}  // namespace kestrune
