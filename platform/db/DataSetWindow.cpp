// The window of record buffers, and moving through the rows.

#include <algorithm>

#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

namespace vcl {

/// Gives the window as many buffers as the links ask for, and answers whether that made it larger. It never
/// shrinks while the dataset is open, so a link can leave in the middle of anything.
bool TDataSet::GrowWindow() {
  int size = 1;
  ForEachLink([&](TDataLink& link) { size = std::max(size, link.FBufferCount); });
  if (size <= FWindowSize) return false;
  while (std::ssize(FBuffers) <= size) FBuffers.push_back(AllocRecordBuffer());
  FWindowSize = size;
  return true;
}

void TDataSet::LinksChanged() {
  if (!GetActive() || FBusy) return;
  const int activeBefore = FActiveRecord;
  TryFinally(
      [&] {
        if (GrowWindow() && !IsEmpty()) FillWindow();
      },
      [&] {
        ForEachLink([&](TDataLink& link) {
          link.FFirstRecord += FActiveRecord - activeBefore;
          link.FollowActiveRecord();
        });
      });
}

void TDataSet::ForEachLink(const std::function<void(TDataLink&)>& visit) {
  FDataSources.ForEach([&](TDataSource& source) { source.FDataLinks.ForEach(visit); });
}

void TDataSet::ClearWindow() {
  FRecordCount = 0;
  FActiveRecord = 0;
  FCursorRecord = kNowhere;
  FBof = FEof = true;
}

/// The buffers between the two move up or down by one.
void TDataSet::MoveBuffer(int from, int to) {
  const auto at = [this](int index) { return FBuffers.begin() + index; };
  if (from < to)
    std::rotate(at(from), at(from + 1), at(to + 1));
  else
    std::rotate(at(to), at(from), at(from + 1));
}

void TDataSet::UpdateCursorPos() {
  if (!IsEmpty()) MoveCursorTo(FActiveRecord);
}

void TDataSet::MoveCursorTo(int record) {
  if (FCursorRecord == record) return;
  CursorPosChanged();
  TRecordBuffer& buffer = *FBuffers[record];
  switch (GetBookmarkFlag(buffer)) {
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
    default: InternalSetToRecord(buffer);
  }
  FCursorRecord = record;
}

/// Reads into the spare buffer, which follows the window's records.
bool TDataSet::ReadRecord(TGetMode mode) {
  // A cursor that fails may close its dataset.
  if (FBuffers.empty()) DatabaseError(SDataSetClosed, this);
  CursorPosChanged();
  if (GetRecord(*FBuffers[FRecordCount], mode, true) != grOK) return false;
  if (IsEmpty()) FBof = FEof = false;
  return true;
}

/// Adds a record at the window's end; when the window is full, its first record goes.
bool TDataSet::ReadNextRecord() {
  TGetMode mode = gmNext;
  if (!IsEmpty()) {
    // For an inserted record, the cursor already stands on the row that follows.
    if (FState == dsInsert && GetBookmarkFlag(*FBuffers[FRecordCount - 1]) == bfInserted) mode = gmCurrent;
    MoveCursorTo(FRecordCount - 1);
  }
  if (!ReadRecord(mode)) return false;
  if (FRecordCount < FWindowSize)
    ++FRecordCount;
  else
    MoveBuffer(0, FRecordCount);
  FCursorRecord = FRecordCount - 1;
  return true;
}

/// Adds a record at the window's start; when the window is full, its last record goes.
bool TDataSet::ReadPriorRecord() {
  if (!IsEmpty()) MoveCursorTo(0);
  if (!ReadRecord(gmPrior)) return false;
  MoveBuffer(FRecordCount, 0);
  if (FRecordCount < FWindowSize) ++FRecordCount;
  FActiveRecord = std::min(FActiveRecord + 1, FRecordCount - 1);
  FCursorRecord = 0;
  return true;
}

void TDataSet::FillWindow() {
  FillWindowForwards();
  FillWindowBackwards();
}

void TDataSet::FillWindowForwards() {
  while (FRecordCount < FWindowSize && ReadNextRecord()) {
  }
}

void TDataSet::FillWindowBackwards() {
  while (FRecordCount < FWindowSize && ReadPriorRecord()) {
  }
}

void TDataSet::Resync(TResyncMode mode) {
  if (!GetActive()) return;
  if (mode.Contains(rmExact) && !ReadRecord(gmCurrent)) DatabaseError(SRecordNotFound, this);
  TWatch(FLifetime).TryFinally(
      [&] {
        if (!mode.Contains(rmExact) && !ReadRecord(gmCurrent) && !ReadRecord(gmNext) && !ReadRecord(gmPrior))
          return ClearWindow();
        const int recordsBefore = mode.Contains(rmCenter) ? (FWindowSize - 1) / 2 : FActiveRecord;
        MoveBuffer(FRecordCount, 0);
        FRecordCount = 1;
        FActiveRecord = FCursorRecord = 0;
        FBof = FEof = false;
        while (FActiveRecord < recordsBefore && ReadPriorRecord()) {
        }
        FillWindow();
      },
      [&] { DataEvent(deDataSetChange); });
}

void TDataSet::Refresh() {
  Notify(BeforeRefresh);
  CheckBrowseMode();
  UpdateCursorPos();
  InternalRefresh();
  Resync();
  Notify(AfterRefresh);
}

void TDataSet::GotoEnd(bool last) {
  CheckBrowseMode();
  DoBeforeScroll();
  // The window is given up only when the cursor has got there.
  CursorPosChanged();
  last ? InternalLast() : InternalFirst();
  ClearWindow();
  TWatch(FLifetime).TryFinally([&] { last ? FillWindowBackwards() : FillWindowForwards(); },
                               [&] {
                                 (last ? FEof : FBof) = true;
                                 DataEvent(deDataSetChange);
                               });
  DoAfterScroll();
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  DoBeforeScroll();
  if (distance == 0 || (distance > 0 ? FEof : FBof)) return 0;

  FBof = FEof = false;
  const int countBefore = FRecordCount;
  const int activeBefore = FActiveRecord;
  int moved = 0;
  TWatch(FLifetime).TryFinally(
      [&] {
        while (moved < distance && StepForward()) ++moved;
        while (moved > distance && StepBack()) --moved;
      },
      [&] {
        if (FRecordCount == countBefore)
          DataEvent(deDataSetScroll, {.Distance = moved - (FActiveRecord - activeBefore)});
        else
          DataEvent(deDataSetChange);
      });
  DoAfterScroll();
  return moved;
}

bool TDataSet::StepForward() {
  FEof = FActiveRecord == FRecordCount - 1 && !ReadNextRecord();
  FActiveRecord = std::max(std::min(FActiveRecord + 1, FRecordCount - 1), 0);
  return !FEof;
}

bool TDataSet::StepBack() {
  FBof = FActiveRecord == 0 && !ReadPriorRecord();
  FActiveRecord = std::max(FActiveRecord - 1, 0);
  return !FBof;
}

TBookmark TDataSet::GetBookmark() const {
  if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return {};
  TBookmark bookmark(FBookmarkSize);
  GetBookmarkData(ActiveBuffer(), bookmark);
  return bookmark;
}

void TDataSet::GotoBookmark(ByteView bookmark) {
  if (bookmark.empty()) return;
  CheckBrowseMode();
  if (bookmark.size() != FBookmarkSize) DatabaseError(SRecordNotFound, this);
  DoBeforeScroll();
  CursorPosChanged();
  InternalGotoBookmark(bookmark);
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

}  // namespace vcl
