/// Changing rows through the cursor, and running the query again afterwards.

#include <algorithm>

#include "dataset/Dataset.h"

namespace kestrune {

/// Puts the cursor on the row that `record` was read from, and answers whether that is still to be had.
bool TVeluneDataset::FetchAgain(const TVeluneRecord& record) {
  CursorPosChanged();
  return record.Execution == FExecution && FetchRow(record.Bookmark.BookmarkData);
}

/// Whether `record` is the one that `Edit` was called for.
bool TVeluneDataset::IsBeingEdited(const TVeluneRecord& record) const {
  return FOldRecBuf && FOldRecBuf->Bookmark.BookmarkData == record.Bookmark.BookmarkData;
}

void TVeluneDataset::DoBeforeEdit() {
  FRowChangedMode = false;
  TDataSet::DoBeforeEdit();
}

void TVeluneDataset::InternalEdit() {
  TVeluneRecord& record = ActiveRecord();
  if (!FRowChangedMode) {
    FRowChangedMode = !FetchAgain(record) || !std::ranges::equal(record.Row, FVeluneSQL->GetCurrBuffer()) ||
                      !std::ranges::equal(record.Nulls, FVeluneSQL->GetCurrNullsBuffer());
    if (FRowChangedMode) RaiseRowChanged();
  }
  record.ClearBlobCache();
  FOldRecBuf = record;
}

/// Makes `record` the statement's current row.
void TVeluneDataset::PutRecord(const TVeluneRecord& record) {
  FFetchedRow = kNoRow;
  vcl::CopyBytes(record.Row, FVeluneSQL->GetCurrBuffer());
  vcl::CopyBytes(record.Nulls, FVeluneSQL->GetCurrNullsBuffer());
  PutBlobs(record);
}

void TVeluneDataset::ChangeRow(TCursorCall change) {
  if (!CallCursor(change) && FVeluneSQL->GetLastErrorCode() == kRowNotFound) RaiseRowChanged();
  RefreshCursor();
}

void TVeluneDataset::InternalPost() {
  TVeluneRecord& record = ActiveRecord();
  if (GetState() == vcl::dsInsert)
    return InternalAddRecord(record, record.Bookmark.BookmarkFlag == vcl::bfEOF);

  // After a failure the query runs again only when the edit is cancelled, since a retry needs the row's
  // number.
  FPostFailed = true;
  if (!IsBeingEdited(record) || !FetchAgain(record)) RaiseRowChanged();
  // The statement sends what differs from its old row, which is the server's latest by now.
  vcl::CopyBytes(FOldRecBuf->Row, FVeluneSQL->GetOldBuffer());
  vcl::CopyBytes(FOldRecBuf->Nulls, FVeluneSQL->GetOldNullsBuffer());
  PutRecord(record);
  ChangeRow(&TVeluneSQL::Modify);
}

void TVeluneDataset::InternalAddRecord(vcl::TRecordBuffer& buffer, bool append) {
  CursorPosChanged();
  PutRecord(RecordOf(buffer));
  CallCursor(&TVeluneSQL::Append);
  SynchronizeCursor(append);
}

void TVeluneDataset::InternalCancel() {
  // Until the rows are read again, and also when they can't be, the record shows what the edit found.
  if (FOldRecBuf && GetState() == vcl::dsEdit && IsBeingEdited(ActiveRecord())) ActiveRecord() = *FOldRecBuf;
  FOldRecBuf.reset();
  FVeluneSQL->GetBlobManager().ClearBlobs();
  if (FPostFailed) RefreshCursor();
}

void TVeluneDataset::InternalDelete() {
  if (!FetchAgain(ActiveRecord())) RaiseRowChanged();
  ChangeRow(&TVeluneSQL::Delete);
}

void TVeluneDataset::InternalRefresh() {
  if (GetStillInProc()) vcl::DatabaseError(SZelStoredProcRefresh, this);
  RefreshCursor();
}

/// After an insert, which leaves the row as the server stored it in the statement.
void TVeluneDataset::SynchronizeCursor(bool goToEnd) {
  TVeluneKey inserted(EmptyRecord());
  CopyCursorRow(inserted);
  RefreshCursor(FSyncInserts ? &inserted : nullptr, goToEnd ? vcl::bfEOF : vcl::bfCurrent);
}

void TVeluneDataset::RefreshCursor(TVeluneKey* key, vcl::TBookmarkFlag flag) {
  const int row = IsEmpty() ? kNoRow : ActiveRecord().Bookmark.BookmarkData;
  try {
    ReopenCursor();
    if (key && LocatePostedRow(*key)) return;
    CallCursor(flag == vcl::bfEOF ? &TVeluneSQL::MoveToLast : &TVeluneSQL::MoveToFirst);
    if (flag != vcl::bfCurrent) return;
    // The way to a row is counted from where the cursor stands, so it starts at the nearer end.
    if (FIsLast || (IsSequenced() && FVeluneSQL->GetRowCount() / 2 < row))
      CallCursor(&TVeluneSQL::MoveToLast);
    MoveTo(row);
  } catch (const std::exception&) {
    // The change before is made. A dataset that stayed in its edit would offer to make it a second time.
    DropCursor();
    throw;
  }
}

bool TVeluneDataset::LocatePostedRow(TVeluneKey& key) {
  TFieldList fields;
  for (const std::string& name : FKeyFields)
    if (vcl::TField* field = FindField(name)) fields.push_back(field);
  // A new row is most often the last.
  CallCursor(&TVeluneSQL::MoveToLast);
  return Fetch(&TVeluneSQL::Prev) &&
         LocateRecordForKey(fields, key, {.MoveCursor = true, .CheckIndex = true, .TryCurrentFirst = true});
}

/// The table's primary key, or else every column.
void TVeluneDataset::UpdateKeyFields() {
  FKeyFields.clear();
  if (IsDesigning() || !FSyncInserts || !GetCanModify()) return;

  if (const std::string table = FVeluneSQL->GetTableName(); !table.empty()) {
    const std::unique_ptr<TVeluneSQL> keys = CreateSecondSQL();
    for (bool more = keys->OpenRead(QueryUniqueFields(), {table}); more; more = keys->Next()) {
      const std::string name(vcl::TrimRight(keys->GetFieldValue("column_name").ToString()));
      if (FindField(name)) FKeyFields.push_back(name);
    }
    // The catalogue may fail to answer, as long as the connection stands.
    Check(IsCursorOpen());
    if (keys->GetLastErrorCode() < 0) FKeyFields.clear();
  }
  if (!FKeyFields.empty()) return;
  for (const vcl::TField* field : GetFields())
    if (field->GetFieldNo() > 0) FKeyFields.push_back(field->GetFieldName());
}

}  // namespace kestrune
