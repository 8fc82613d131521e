#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/db/DataEvents.h"
#include "platform/db/DataSetTypes.h"
#include "platform/db/Field.h"
#include "platform/db/ProviderSupport.h"
#include "platform/rtl/Stream.h"

namespace vcl {

class TDataLink;
class TDataSource;

/// Rows behind a cursor that a subclass supplies, seen through a window of record buffers.
///
/// The window grows to as many records as the largest data link asks for. One of them is the active record,
/// which the fields read. The cursor may stand anywhere; the dataset moves it when it has to.
///
/// Datasets, fields, sources and links may be destroyed in any order. When a handler destroys the dataset
/// that called it, the running operation ends with `EAbort`; `OnCalcFields` and `OnFilterRecord` may neither
/// destroy nor close theirs.
class TDataSet : public TComponent, public IProviderSupport {
 public:
  /// Calls no hook: the subclass that supplies the hooks calls `Destroying` and closes in its own destructor.
  ~TDataSet() override;

  /// Publishes `Active`, `AutoCalcFields`, `Filtered` and the events.
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  // Opening and closing

  /// A failure leaves the dataset closed. `AfterScroll` follows `AfterOpen` only when there is a record.
  void Open() { SetActive(true); }
  /// Drops a running edit.
  void Close() { SetActive(false); }
  bool GetActive() const { return FState != dsInactive; }
  /// A value read from a form file takes effect in `Loaded`, for a master before its details.
  void SetActive(bool active);
  TDataSetState GetState() const { return FState; }

  // Fields

  const std::vector<TField*>& GetFields() const { return FFields; }
  int GetFieldCount() const { return static_cast<int>(FFields.size()); }
  TField& GetField(int index) const;
  /// Without regard to case. For a name that no field has, the first gives none and the others raise.
  TField* FindField(std::string_view name) const;
  TField& FieldByName(std::string_view name) const;
  /// `names` are separated by ";".
  std::vector<TField*> GetFieldList(std::string_view names) const;
  /// One value for one name, else an array.
  Variant GetFieldValues(std::string_view names) const;
  TFieldDefs& GetFieldDefs() { return FFieldDefs; }
  /// Whether the open dataset made its fields itself.
  bool GetDefaultFields() const { return FDefaultFields; }

  /// Makes a persistent field that the closed dataset owns.
  template <class T>
  T& AddField(std::string_view name, TFieldKind kind = fkData) {
    return static_cast<T&>(AddField(std::make_unique<T>(), name, kind));
  }

  /// Whether calculated fields follow every change of a field during an edit.
  bool GetAutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool autoCalc) { FAutoCalcFields = autoCalc; }

  /// See `TField::GetData`.
  virtual bool GetFieldData(const TField& field, ByteSpan buffer) = 0;
  /// The stream must not outlive the record's being active, or the edit.
  virtual std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode) = 0;
  /// Converts 8-bit text in place, to or from the cursor's code page, and answers its length.
  virtual std::size_t Translate(std::span<char> text, bool /*toOem*/) { return text.size(); }

  // Moving. Each of these first ends a running edit, as `CheckBrowseMode` does.

  void First() { GotoEnd(false); }
  void Last() { GotoEnd(true); }
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  /// Answers how far it got.
  int MoveBy(int distance);
  /// True once a move has run into that end, after `First` or `Last`, and while there are no records.
  bool GetBof() const { return FBof; }
  bool GetEof() const { return FEof; }
  bool IsEmpty() const { return FRecordCount == 0; }

  /// Whether record numbers mean anything. They count from 1; the number and the count are -1 when unknown.
  virtual bool IsSequenced() const { return true; }
  virtual int GetRecordCount() const { return -1; }
  virtual int GetRecNo() const { return -1; }
  virtual void SetRecNo(int /*recNo*/) {}

  /// Of the active record; empty when there is none or it is new.
  TBookmark GetBookmark() const;
  void GotoBookmark(ByteView bookmark);
  virtual bool BookmarkValid(ByteView bookmark) = 0;
  virtual int CompareBookmarks(ByteView first, ByteView second) const = 0;

  // Searching and filtering

  virtual bool Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options = {}) = 0;
  virtual Variant Lookup(std::string_view keyFields, const Variant& keyValues,
                         std::string_view resultFields) = 0;

  bool FindFirst() { return FindRecord(true, true); }
  bool FindLast() { return FindRecord(true, false); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  bool GetFound() const { return FFound; }

  /// This class only keeps the two; the subclass filters.
  bool GetFiltered() const { return FFiltered; }
  virtual void SetFiltered(bool filtered) { FFiltered = filtered; }
  const TFilterRecordEvent& GetOnFilterRecord() const { return FOnFilterRecord; }
  virtual void SetOnFilterRecord(const TFilterRecordEvent& handler) { FOnFilterRecord = handler; }

  // Editing

  virtual bool GetCanModify() const { return true; }
  /// Inserts when the dataset is empty.
  void Edit();
  void Insert() { NewRecord(false); }
  void Append() { NewRecord(true); }
  /// After a failure the edit goes on, with its values.
  void Post();
  /// The edit ends also when the rows can't be read again; then a new record leaves the window, and the error
  /// is raised.
  void Cancel();
  /// Cancels a new record.
  void Delete();
  /// Add and post a record with `values` in the first fields; after a failure there is no such record.
  void InsertRecord(TOpenArray values) { AddRecord(values, false); }
  void AppendRecord(TOpenArray values) { AddRecord(values, true); }
  /// Whether a field was set in the running edit.
  bool GetModified() const { return FModified; }
  /// Has the controls store what they hold.
  void UpdateRecord();
  /// Requires an open dataset, and posts a running edit, or cancels it when it changed nothing.
  void CheckBrowseMode();

  // The cursor and the window

  /// Reads the rows anew.
  void Refresh();
  /// Fills the window around the cursor's record, which becomes the active one.
  void Resync(TResyncMode mode = {});
  /// Puts the cursor on the active record, unless it is known to be there.
  void UpdateCursorPos();
  /// Says that the cursor was moved behind the dataset's back.
  void CursorPosChanged() { FCursorRecord = kNowhere; }
  /// Copies the active record's row as the cursor holds it.
  virtual bool GetCurrentRecord(ByteSpan /*buffer*/) { return false; }
  virtual std::size_t GetRecordSize() const { return 0; }

  // Controls and masters

  /// Between them, links hear only of closing and of changes of the fields, since they point to those.
  /// Afterwards they hear once of the rest. They nest.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  /// The source of this dataset's master.
  virtual TDataSource* GetDataSource() const { return nullptr; }
  /// Whether `dataSource` shows this dataset, or a detail of it at any depth.
  bool IsLinkedTo(const TDataSource* dataSource) const;

  TDataSetNotifyEvent BeforeOpen, AfterOpen;
  TDataSetNotifyEvent BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert;
  TDataSetNotifyEvent BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost;
  TDataSetNotifyEvent BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete;
  TDataSetNotifyEvent BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnCalcFields;
  /// Sets a new record's first values, which don't count as a modification.
  TDataSetNotifyEvent OnNewRecord;
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

 protected:
  TDataSet() = default;

  void Loaded() override;
  /// The persistent fields.
  std::vector<TComponent*> GetChildren() const override;

  // What a subclass supplies: the cursor

  /// Runs `InternalOpen` and reads the first records; with `infoQuery`, runs only `InternalInitFieldDefs`.
  virtual void OpenCursor(bool infoQuery);
  /// Frees the record buffers and runs `InternalClose`. It also follows an `OpenCursor` that failed anywhere.
  virtual void CloseCursor();
  /// Updates the field definitions, creates default fields, binds, and parks the cursor before the first row.
  virtual void InternalOpen() = 0;
  /// Unbinds the fields, and destroys default fields.
  virtual void InternalClose() = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual bool IsCursorOpen() const = 0;
  /// Inside a catch block: takes an error that no caller can be told of.
  virtual void InternalHandleException() { ApplicationHandleException(this); }

  /// Moves the cursor and fills `buffer` with its row, bookmark and calculated fields. With `doCheck`, raises
  /// what it knows of an error instead of answering `grError`.
  virtual TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck) = 0;
  /// Put the cursor before the first row, and after the last.
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalGotoBookmark(ByteView bookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer& buffer) = 0;
  virtual bool FindRecord(bool restart, bool goForward) = 0;

  // What a subclass supplies: records

  virtual std::unique_ptr<TRecordBuffer> AllocRecordBuffer() = 0;
  /// Makes `buffer` a new record: `InternalInitRecord`, `ClearCalcFields` and the flag `bfInserted`.
  virtual void InitRecord(TRecordBuffer& buffer);
  virtual void InternalInitRecord(TRecordBuffer& buffer) = 0;
  virtual void ClearCalcFields(TRecordBuffer& buffer) = 0;
  /// See `TField::SetData`. Calls `TField::Validate` before it stores, and sends `deFieldChange` after.
  virtual void SetFieldData(TField& field, ByteView buffer) = 0;

  /// `data` has `BookmarkSize` bytes.
  virtual void GetBookmarkData(const TRecordBuffer& buffer, ByteSpan data) const = 0;
  virtual void SetBookmarkData(TRecordBuffer& buffer, ByteView data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(const TRecordBuffer& buffer) const = 0;
  virtual void SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) = 0;

  // What a subclass supplies: changes. `UpdateCursorPos` runs before each, also before a retry, so one that
  // moves the cursor and fails calls `CursorPosChanged`. All but `InternalEdit` are followed by `Resync`.

  virtual void InternalEdit() {}
  virtual void InternalPost() = 0;
  /// In place of `InternalPost` for `InsertRecord` and `AppendRecord`; `buffer` is the active record.
  virtual void InternalAddRecord(TRecordBuffer& buffer, bool append) = 0;
  /// Runs before the rows are read again, and should leave an edited record as it was before the edit, in
  /// case they can't be.
  virtual void InternalCancel() {}
  virtual void InternalDelete() = 0;
  virtual void InternalRefresh() {}

  // What a subclass uses

  void CheckActive() const;
  void CheckInactive() const;
  void CheckCursorOpen() const;
  /// For a cursor that was taken away: closes the dataset, and no handler can prevent it. In a temporary
  /// state that happens when the state ends.
  void CloseIfCursorGone();
  /// Runs `action` in a temporary state, with the controls disabled. Raises when the cursor went meanwhile.
  void InTempState(TDataSetState state, auto action) {
    TryFinally(
        [&] {
          const ScopedValue temporary(FState, state);
          const ScopedValue busy(FBusy, true);
          const ScopedValue modified(FModified, FModified);
          const ScopedValue calcBuffer(FCalcBuffer, FCalcBuffer);
          ++FDisableCount;
          const ScopeExit enable([this] { --FDisableCount; });
          action();
          CheckCursorOpen();
        },
        [this] { CloseIfCursorGone(); });
  }
  void DataEvent(TDataEvent event, const TDataEventInfo& info = {});
  void SetModified(bool modified) { FModified = modified; }
  void SetFound(bool found) { FFound = found; }
  void SetBookmarkSize(std::size_t size) { FBookmarkSize = size; }

  virtual void DoBeforeEdit() { Notify(BeforeEdit); }
  void DoAfterOpen() { Notify(AfterOpen); }
  void DoBeforeScroll();
  void DoAfterScroll() { Notify(AfterScroll); }

  /// One field for each definition of a known type.
  void CreateFields();
  void DestroyFields();
  /// Gives the fields their numbers and offsets, or takes them away. Raises for a field that has no column of
  /// its name and type.
  void BindFields(bool binding);
  /// The bytes of a record's calculated area: for each field, a flag byte and its field buffer.
  std::size_t GetCalcFieldsSize() const { return FCalcFieldsSize; }
  int GetBlobFieldCount() const { return FBlobFieldCount; }

  /// Computes the lookup and calculated fields of `buffer`, if there are any, in the state `dsCalcFields`.
  void GetCalcFields(TRecordBuffer& buffer);
  /// The same for a caller that holds that state itself; `buffer` is the `CalcBuffer` until it ends.
  void CalculateFields(TRecordBuffer& buffer);

  /// These three exist from the end of `InternalOpen` until the dataset closes. The dataset itself never
  /// writes to the temporary buffer.
  TRecordBuffer& ActiveBuffer() const { return *FBuffers[FActiveRecord]; }
  TRecordBuffer& CalcBuffer() const { return *FCalcBuffer; }
  TRecordBuffer& TempBuffer() const { return *FTempBuffer; }

  /// To watch across a call that runs handlers.
  TLifetime FLifetime;

 private:
  friend class TBlobField;
  friend class TDataLink;
  friend class TDataSource;
  friend class TField;
  friend class TFieldDefs;

  static constexpr int kNowhere = -1;

  void OpenDataSet();
  void CloseDataSet();
  void CompleteClose();
  void OpenIfStreamedActive();
  void InitFieldDefs();
  void CheckNotBusy() const;
  void SetState(TDataSetState state);
  void Notify(const TDataSetNotifyEvent& event);
  void FieldChanged(TField& field);
  void TellSources(TDataEvent event, const TDataEventInfo& info);

  TField& AddField(std::unique_ptr<TField> field, std::string_view name, TFieldKind kind);
  void CheckFieldName(std::string_view name, const TField& field) const;
  void BindField(TField& field);
  void OpenLookupDataSet(const TField& field);
  void FieldDestroyed(TField& field);

  bool GrowWindow();
  void LinksChanged();
  void ForEachLink(const std::function<void(TDataLink&)>& visit);
  void ClearWindow();
  void MoveBuffer(int from, int to);
  void MoveCursorTo(int record);
  bool ReadNextRecord();
  bool ReadPriorRecord();
  bool ReadRecord(TGetMode mode);
  bool StepForward();
  bool StepBack();
  void FillWindow();
  void FillWindowForwards();
  void FillWindowBackwards();
  void GotoEnd(bool last);

  void CheckCanModify() const;
  void CheckRequiredFields() const;
  void RunOperation(const std::function<void()>& operation, const TDataSetErrorEvent& onError);
  void CheckEditing() const;
  void NewRecord(bool append);
  void MakeRoomForNewRecord(bool append);
  void AddRecord(TOpenArray values, bool append);
  void PostWith(const std::function<void()>& operation);
  void DropEdit();
  void DropNewRecord();
  /// Closes the dataset, and no handler can prevent it.
  void CloseRegardless();
  void EndEdit();
  void ForgetBlobChanges();

  TDataSetState FState = dsInactive;
  bool FBusy = false;  ///< Opening, closing or in a temporary state.
  bool FStreamedActive = false;
  bool FModified = false;
  bool FFound = false;
  bool FFiltered = false;
  bool FAutoCalcFields = true;
  TFilterRecordEvent FOnFilterRecord;

  TFieldDefs FFieldDefs{*this};
  std::vector<TField*> FFields;
  std::vector<std::unique_ptr<TField>> FOwnFields;  ///< The default fields.
  bool FDefaultFields = false;
  std::size_t FCalcFieldsSize = 0;
  int FBlobFieldCount = 0;

  /// The window's records, then at least one spare to read into, so that a failed read spoils none of them.
  std::vector<std::unique_ptr<TRecordBuffer>> FBuffers;
  std::unique_ptr<TRecordBuffer> FTempBuffer;
  TRecordBuffer* FCalcBuffer = nullptr;
  int FWindowSize = 0;
  int FRecordCount = 0;
  int FActiveRecord = 0;
  int FCursorRecord = kNowhere;  ///< The window's record that the cursor is on.
  std::size_t FBookmarkSize = 0;
  bool FBof = true;
  bool FEof = true;

  TListeners<TDataSource> FDataSources;
  int FDisableCount = 0;
};

}  // namespace vcl
