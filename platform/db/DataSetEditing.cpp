// Editing, inserting, posting, cancelling and deleting.

#include <algorithm>

#include "platform/db/DataSet.h"

namespace vcl {

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  if (!IsEditState(FState)) return;
  UpdateRecord();
  FModified ? Post() : Cancel();
  // A handler may have begun another edit, which must not go on in whatever record becomes active next.
  if (IsEditState(FState)) FModified ? DatabaseError(SDataSetEditing, this) : DropEdit();
  CheckActive();
}

void TDataSet::CheckCanModify() const {
  if (!GetCanModify()) DatabaseError(SDataSetReadOnly, this);
}

void TDataSet::CheckEditing() const {
  if (!IsEditState(FState)) DatabaseError(SNotEditing, this);
}

void TDataSet::CheckRequiredFields() const {
  for (const TField* field : FFields)
    if (field->GetRequired() && field->GetCanModify() && field->IsNull())
      DatabaseErrorFmt(SFieldRequired, {field->GetDisplayName()});
}

void TDataSet::UpdateRecord() {
  CheckEditing();
  DataEvent(deUpdateRecord);
}

/// Runs `operation` on the active record until it succeeds or `onError` gives up.
void TDataSet::RunOperation(const std::function<void()>& operation, const TDataSetErrorEvent& onError) {
  const TDataSetState state = FState;
  const TWatch watch(FLifetime);
  for (;;) {
    try {
      CheckActive();
      if (IsEmpty()) DatabaseError(SDataSetEmpty, this);
      UpdateCursorPos();
      return operation();
    } catch (const EDatabaseError& error) {
      TDataAction action = daFail;
      Fire(onError, *this, error, action);
      if (action == daFail) throw;
      // There is nothing left to retry once the handler has cancelled the edit or closed the dataset.
      if (action == daAbort || !watch.IsAlive() || FState != state) throw EAbort();
    }
  }
}

void TDataSet::Edit() {
  if (IsEditState(FState)) return;
  if (IsEmpty()) return Insert();
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  RunOperation([this] { InternalEdit(); }, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Notify(AfterEdit);
}

void TDataSet::InitRecord(TRecordBuffer& buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::NewRecord(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  Notify(BeforeInsert);
  DoBeforeScroll();

  bool begun = false;
  TWatch(FLifetime).TryFinally(
      [&] {
        MakeRoomForNewRecord(append);
        SetState(dsInsert);
        Notify(OnNewRecord);
        begun = true;
      },
      [&] {
        if (!begun) DropEdit();
      });
  FModified = false;
  DataEvent(deDataSetChange);
  Notify(AfterInsert);
  DoAfterScroll();
}

void TDataSet::MakeRoomForNewRecord(bool append) {
  const TBookmark following = GetBookmark();
  if (append) ClearWindow();
  CursorPosChanged();
  MoveBuffer(FRecordCount, FActiveRecord);
  FRecordCount = std::min(FRecordCount + 1, FWindowSize);

  TRecordBuffer& buffer = ActiveBuffer();
  InitRecord(buffer);
  if (append) {
    SetBookmarkFlag(buffer, bfEOF);
    FBof = false;
    FillWindowBackwards();
  } else if (following.empty()) {
    SetBookmarkFlag(buffer, bfBOF);
  } else {
    SetBookmarkData(buffer, following);
    SetBookmarkFlag(buffer, bfInserted);
  }
}

void TDataSet::AddRecord(TOpenArray values, bool append) {
  NewRecord(append);
  bool posted = false;
  TWatch(FLifetime).TryFinally(
      [&] {
        for (int i = 0; i < std::ssize(values); ++i) GetField(i).SetValue(values[i]);
        PostWith([&] { InternalAddRecord(ActiveBuffer(), append); });
        posted = true;
      },
      [&] {
        if (!posted) Cancel();
      });
}

void TDataSet::Post() {
  PostWith([this] { InternalPost(); });
}

void TDataSet::PostWith(const std::function<void()>& operation) {
  UpdateRecord();
  DataEvent(deCheckBrowseMode);
  Notify(BeforePost);
  CheckEditing();
  RunOperation(
      [&] {
        CheckRequiredFields();
        operation();
      },
      OnPostError);
  EndEdit();
  Notify(AfterPost);
}

void TDataSet::Cancel() {
  if (!IsEditState(FState)) return;
  DataEvent(deCheckBrowseMode);
  Notify(BeforeCancel);
  if (!IsEditState(FState)) return;
  const bool scrolls = FState == dsInsert;
  if (scrolls) DoBeforeScroll();
  DropEdit();
  Notify(AfterCancel);
  if (scrolls) DoAfterScroll();
}

/// The edit ends also when the cursor fails, or there would be no way out of it. A new record then leaves the
/// window, which can't be read again and must not go on showing what was never stored. A window left empty
/// would say that there are no rows, so the dataset closes instead.
void TDataSet::DropEdit() {
  if (!GetActive()) return;
  const bool inserting = FState == dsInsert;
  InternalCancel();
  const TWatch watch(FLifetime);
  try {
    TryFinally([&] { UpdateCursorPos(); }, [&] { EndEdit(); });
  } catch (...) {
    if (inserting && watch.IsAlive() && GetActive() && !IsEmpty() &&
        GetBookmarkFlag(ActiveBuffer()) != bfCurrent) {
      DropNewRecord();
      if (watch.IsAlive() && IsEmpty()) CloseRegardless();
    }
    throw;
  }
}

/// Takes the active record, which holds no row, out of the window.
void TDataSet::DropNewRecord() {
  MoveBuffer(FActiveRecord, FRecordCount - 1);
  --FRecordCount;
  FActiveRecord = std::max(std::min(FActiveRecord, FRecordCount - 1), 0);
  CursorPosChanged();
  if (IsEmpty()) FBof = FEof = true;
  try {
    DataEvent(deDataSetChange);
  } catch (const std::exception&) {
    // The error that left the window so is the one to report.
  }
}

/// Goes back to browsing, at the cursor's record.
void TDataSet::EndEdit() {
  if (!GetActive()) return;
  ForgetBlobChanges();
  TWatch(FLifetime).TryFinally([&] { SetState(dsBrowse); }, [&] { Resync(); });
}

void TDataSet::Delete() {
  CheckActive();
  if (FState == dsInsert) return Cancel();
  if (IsEmpty()) DatabaseError(SDataSetEmpty, this);
  CheckCanModify();
  DataEvent(deCheckBrowseMode);
  Notify(BeforeDelete);
  DoBeforeScroll();
  RunOperation([this] { InternalDelete(); }, OnDeleteError);
  if (FState == dsEdit) InternalCancel();
  EndEdit();
  Notify(AfterDelete);
  DoAfterScroll();
}

}  // namespace vcl
