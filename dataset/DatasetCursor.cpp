/// Reading records from the cursor: moves, the filter, bookmarks and record numbers.

#include <algorithm>

#include "dataset/Dataset.h"
#include "platform/rtl/Scope.h"

namespace kestrune {
namespace {

std::optional<int> RowOf(vcl::ByteView bookmark) {
  if (bookmark.size() != sizeof(TVeluneBookmark)) return std::nullopt;
  return vcl::Load<std::int32_t>(bookmark);
}

}  // namespace

/// Every call on the cursor goes through here, and false never means that it failed. When it raises, the
/// dataset may have closed, and its records and fields may be gone.
bool TVeluneDataset::CallCursor(TCursorCall call) {
  // A move that needs no server would leave an earlier call's error standing.
  if (TVeluneSession* session = GetSession(); session && session->GetLastErrorCode() < 0) {
    session->SetLastErrorCode(0);
    session->SetLastError({});
  }
  return CursorAnswer((*FVeluneSQL.*call)());
}

bool TVeluneDataset::CursorAnswer(bool answer) {
  FFetchedRow = kNoRow;
  Check(answer);
  CheckCursorOpen();
  return answer;
}

/// For a move that reads a row.
bool TVeluneDataset::Fetch(TCursorCall move) {
  if (!CallCursor(move)) return false;
  FFetchedRow = FVeluneSQL->GetRowPos();
  return true;
}

/// Reads a row from the server again; false when there is none with that number, or it was deleted.
bool TVeluneDataset::FetchRow(int row) {
  const auto moveAndFetch = [&] {
    MoveTo(row);
    return Fetch(&TVeluneSQL::Curr);
  };
  // A move that ran off an end has put the statement's idea of its position right, so a second may get there.
  const bool fetched = moveAndFetch() || ((FVeluneSQL->GetBof() || FVeluneSQL->GetEof()) && moveAndFetch());
  return fetched && FFetchedRow == row;
}

void TVeluneDataset::CopyCursorRow(TVeluneRecord& record) const {
  vcl::CopyBytes(FVeluneSQL->GetCurrBuffer(), record.Row);
  vcl::CopyBytes(FVeluneSQL->GetCurrNullsBuffer(), record.Nulls);
  record.ClearBlobCache();
  record.Bookmark = {FVeluneSQL->GetRowPos(), vcl::bfCurrent};
  record.Execution = FExecution;
}

/// Makes a whole record of the row just fetched, and answers whether it passes the filter.
bool TVeluneDataset::AcceptCursorRow(TVeluneRecord& record) {
  CopyCursorRow(record);
  GetCalcFields(record);
  const bool accepted = !IsFiltering() || RecordFilter(record);
  // A handler may have looked another row up.
  if (FFetchedRow != record.Bookmark.BookmarkData) FetchRow(record.Bookmark.BookmarkData);
  return accepted;
}

bool TVeluneDataset::RecordFilter(TVeluneRecord& record) {
  bool accept = true;
  InTempState(vcl::dsFilter, [&] {
    const vcl::ScopedValue filtered(FFilterBuffer, &record);
    try {
      vcl::Fire(GetOnFilterRecord(), *this, accept);
    } catch (const std::exception&) {
      InternalHandleException();
    }
  });
  return accept;
}

/// Raises for an error also without `doCheck`, where it would pass for the end of the rows.
vcl::TGetResult TVeluneDataset::GetRecord(vcl::TRecordBuffer& buffer, vcl::TGetMode mode, bool /*doCheck*/) {
  const TCursorCall move = mode == vcl::gmNext    ? &TVeluneSQL::Next
                           : mode == vcl::gmPrior ? &TVeluneSQL::Prev
                                                  : &TVeluneSQL::Curr;
  while (Fetch(move)) {
    if (AcceptCursorRow(RecordOf(buffer))) return vcl::grOK;
    if (mode == vcl::gmCurrent) return vcl::grEOF;
  }
  if (mode != vcl::gmNext && FVeluneSQL->GetBof()) return vcl::grBOF;
  if (mode != vcl::gmPrior && FVeluneSQL->GetEof()) return vcl::grEOF;
  return vcl::grError;
}

void TVeluneDataset::InternalFirst() {
  CallCursor(&TVeluneSQL::MoveToFirst);
  FIsLast = false;
}

void TVeluneDataset::InternalLast() {
  CallCursor(&TVeluneSQL::MoveToLast);
  FIsLast = true;
}

bool TVeluneDataset::GetCurrentRecord(vcl::ByteSpan buffer) {
  if (IsEmpty() || ActiveRecord().Bookmark.BookmarkFlag != vcl::bfCurrent) return false;
  UpdateCursorPos();
  vcl::CopyBytes(FVeluneSQL->GetCurrBuffer(), buffer);
  return !buffer.empty();
}

void TVeluneDataset::SetFiltered(bool filtered) {
  if (GetActive()) CheckBrowseMode();
  TDataSet::SetFiltered(filtered);
  if (GetActive()) First();
}

void TVeluneDataset::SetOnFilterRecord(const vcl::TFilterRecordEvent& handler) {
  if (GetActive()) CheckBrowseMode();
  TDataSet::SetOnFilterRecord(handler);
  if (GetActive() && GetFiltered()) First();
}

bool TVeluneDataset::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  SetFound(false);
  UpdateCursorPos();
  CursorPosChanged();
  if (restart) CallCursor(goForward ? &TVeluneSQL::MoveToFirst : &TVeluneSQL::MoveToLast);
  if (GetRecord(TempBuffer(), goForward ? vcl::gmNext : vcl::gmPrior, false) != vcl::grOK) return false;
  Resync({vcl::rmExact, vcl::rmCenter});
  SetFound(true);
  DoAfterScroll();
  return true;
}

void TVeluneDataset::InternalGotoBookmark(vcl::ByteView bookmark) {
  FetchRow(RowOf(bookmark).value_or(kNoRow));
}

void TVeluneDataset::InternalSetToRecord(vcl::TRecordBuffer& buffer) {
  FetchRow(RecordOf(buffer).Bookmark.BookmarkData);
}

void TVeluneDataset::GetBookmarkData(const vcl::TRecordBuffer& buffer, vcl::ByteSpan data) const {
  vcl::Store(data, RecordOf(buffer).Bookmark);
}

void TVeluneDataset::SetBookmarkData(vcl::TRecordBuffer& buffer, vcl::ByteView data) {
  RecordOf(buffer).Bookmark = vcl::Load<TVeluneBookmark>(data);
}

vcl::TBookmarkFlag TVeluneDataset::GetBookmarkFlag(const vcl::TRecordBuffer& buffer) const {
  return RecordOf(buffer).Bookmark.BookmarkFlag;
}

void TVeluneDataset::SetBookmarkFlag(vcl::TRecordBuffer& buffer, vcl::TBookmarkFlag flag) {
  RecordOf(buffer).Bookmark.BookmarkFlag = flag;
}

bool TVeluneDataset::BookmarkValid(vcl::ByteView bookmark) {
  const int row = RowOf(bookmark).value_or(kNoRow);
  return GetActive() && row >= 0 && row < GetRecordCount();
}

int TVeluneDataset::CompareBookmarks(vcl::ByteView first, vcl::ByteView second) const {
  const std::optional<int> a = RowOf(first);
  const std::optional<int> b = RowOf(second);
  if (!a || !b) return !a - !b;
  return (*a > *b) - (*a < *b);
}

int TVeluneDataset::GetRecordCount() const {
  CheckActive();
  return IsSequenced() ? FVeluneSQL->GetRowCount() : TDataSet::GetRecordCount();
}

int TVeluneDataset::GetRecNo() const {
  CheckActive();
  const bool calculating = GetState() == vcl::dsCalcFields;
  if (!calculating && IsEmpty()) return -1;
  const TVeluneBookmark& bookmark = RecordOf(calculating ? CalcBuffer() : ActiveBuffer()).Bookmark;
  return bookmark.BookmarkFlag == vcl::bfCurrent ? bookmark.BookmarkData + 1 : -1;
}

void TVeluneDataset::SetRecNo(int recNo) {
  CheckBrowseMode();
  if (!IsSequenced() || recNo == GetRecNo()) return;
  // A number without a row is no move: the record stays, and nothing scrolls.
  CursorPosChanged();
  if (recNo < 1) return;
  const int row = recNo - 1;
  if (!FetchRow(row)) return;
  DoBeforeScroll();
  // A handler may have moved the cursor.
  CursorPosChanged();
  if (FVeluneSQL->GetRowPos() != row) MoveTo(row);
  Resync({vcl::rmCenter});
  DoAfterScroll();
}

}  // namespace kestrune
