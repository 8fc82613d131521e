#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sql.h"
#include "dataset/Errors.h"
#include "dataset/IndexDefs.h"
#include "dataset/MasterLink.h"
#include "dataset/Params.h"
#include "dataset/Record.h"
#include "dataset/Search.h"
#include "platform/db/BlobFields.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Strings.h"

namespace kestrune {

/// The rows of a statement as a dataset. A database layer supplies the statement and two conversions.
///
/// It keeps no rows but the window's: a bookmark is a row number, a search walks the cursor, and each change
/// goes through the cursor and then runs the query again. A failure of the database raises
/// `EVeluneDatasetError`. When the cursor is lost, with the connection or because the query can't run again,
/// the dataset closes; it can be opened again.
///
/// `Edit` raises `SZelRowChanged` when the row is no longer as shown; `daRetry` edits it all the same. A post
/// sends only the columns that the edit changed. It raises the same error when the row has gone, and after
/// any failure the edit goes on with all its values. `Cancel` shows the record as the edit found it, also
/// when the rows can't be read again. Old values never read as null.
///
/// A column of bytes (`vtBinary`) has a `TVarBytesField`, which keeps each value's length. A `TBytesField` on
/// such a column, as a form written before may hold, reads its value filled up with zeros to its size and
/// writes all of its bytes.
class TVeluneDataset : public vcl::TDataSet {
 public:
  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  TVeluneSession* GetSession() const { return FVeluneSQL->GetSessionObject(); }
  /// Refused while the dataset is prepared.
  void SetSession(TVeluneSession* session);
  TVeluneSQL& GetVeluneSQL() const { return *FVeluneSQL; }
  /// The SQL text as it is prepared.
  const std::string& GetText() const { return FText; }

  // Parameters. The list lasts as long as the dataset; a change of the SQL text replaces its items.

  TVeluneParams& GetParams() { return FParams; }
  void SetParams(const TVeluneParams& params) { SetParamsList(params); }
  TVeluneParam& ParamByName(std::string_view name) { return FParams.ParamByName(name); }
  int GetParamCount() const { return FParams.GetCount(); }
  /// Makes the parameters anew from the text, without values.
  void ResetParamsList();

  // Preparing. Opening and executing prepare for their own duration; `Prepare` keeps the statement, and with
  // it the session, until `UnPrepare`. Both want a closed dataset.

  void Prepare();
  void UnPrepare();
  bool GetPrepared() const { return FPrepared; }
  void SetPrepared(bool prepared) { prepared ? Prepare() : UnPrepare(); }
  /// Of the last execution.
  int GetRowsAffected() const { return FVeluneSQL->GetRowsProcessed(); }

  /// Whether the rows come from a procedure that may have further result sets.
  bool GetStillInProc() const { return FVeluneSQL->GetStillInProc(); }
  /// Shows the procedure's next result set, read-only. Closes after the last one, and after a failure.
  void Resume();

  // Searching. Key fields are separated by ";", with an array of values for several. The searches that move
  // pass over rows that the filter rejects. A value that its field can't hold whole, such as a text longer
  // than the field, 2.6 for an integer, a time of day for a date or a day for a time, matches no row. A blob
  // field is refused as a key.

  bool Locate(std::string_view keyFields, const vcl::Variant& keyValues,
              vcl::TLocateOptions options = {}) override;
  /// Starts after the current record and doesn't wrap around.
  bool LocateNext(std::string_view keyFields, const vcl::Variant& keyValues,
                  vcl::TLocateOptions options = {});
  /// A text key matches anywhere in a value.
  bool LocateWild(std::string_view keyFields, const vcl::Variant& keyValues, bool caseInsensitive);
  bool LocateNextWild(std::string_view keyFields, const vcl::Variant& keyValues, bool caseInsensitive);
  /// Null when no row matches. The current record stays, and so does a running edit.
  vcl::Variant Lookup(std::string_view keyFields, const vcl::Variant& keyValues,
                      std::string_view resultFields) override;

  /// The values are those of the ORDER BY columns; missing ones are null.
  bool FindKey(vcl::TOpenArray keyValues);
  /// Goes to the first row that doesn't sort before the values.
  void FindNearest(vcl::TOpenArray keyValues);
  /// The same with the values last given since the dataset opened.
  bool GotoKey();
  void GotoNearest();

  /// Whether `Locate` and `Lookup` by the leading ORDER BY columns may give up at the first row beyond the
  /// key, as `FindKey` does. That never misses a row, since it takes a read-only dataset whose order is
  /// sure: a plain ORDER BY on a number, date or time, or else, as for texts, one that an earlier search has
  /// seen to hold from the first row to the last since the query last ran.
  bool GetIndexedLocate() const { return FIndexedLocate; }
  void SetIndexedLocate(bool value) { FIndexedLocate = value; }

  /// Whether a record keeps the blobs that were read from it.
  bool GetCacheBlobs() const { return FCacheBlobs; }
  void SetCacheBlobs(bool value) { FCacheBlobs = value; }

  // As every dataset.

  bool GetFieldData(const vcl::TField& field, vcl::ByteSpan buffer) override;
  std::unique_ptr<vcl::TStream> CreateBlobStream(vcl::TField& field, vcl::TBlobStreamMode mode) override;
  std::size_t Translate(std::span<char> text, bool toOem) override;

  bool IsSequenced() const override { return !IsFiltering(); }
  int GetRecordCount() const override;
  int GetRecNo() const override;
  /// A number without a row changes nothing and fires no scroll event.
  void SetRecNo(int recNo) override;
  bool BookmarkValid(vcl::ByteView bookmark) override;
  int CompareBookmarks(vcl::ByteView first, vcl::ByteView second) const override;
  bool GetCurrentRecord(vcl::ByteSpan buffer) override;
  std::size_t GetRecordSize() const override { return FVeluneSQL->GetRecordSize(); }

  /// On an open dataset, these go to the first record.
  void SetFiltered(bool filtered) override;
  void SetOnFilterRecord(const vcl::TFilterRecordEvent& handler) override;

  bool GetCanModify() const override { return !FReadOnly && !FIsResumed; }
  vcl::TDataSource* GetDataSource() const override { return FDataLink.GetDataSource(); }

  // For a provider.

  bool PSIsSQLBased() const override { return true; }
  bool PSIsSQLSupported() const override { return true; }
  std::string PSGetQuoteChar() const override { return "\""; }
  bool PSInTransaction() const override;
  /// The dataset holds its session between these two. A failure raises, whatever the session's
  /// `WantExceptions`, and a commit that fails is rolled back.
  void PSStartTransaction() override;
  void PSEndTransaction(bool commit) override;
  vcl::TParams* PSGetParams() override;
  /// Closes the dataset; an empty list leaves the parameters as they are.
  void PSSetParams(const vcl::TParams& params) override;
  /// Runs the query again, unless the rows come from a procedure.
  void PSReset() override;
  bool PSUpdateRecord(vcl::TUpdateKind kind, vcl::TDataSet& delta) override;
  vcl::EUpdateError PSGetUpdateException(const std::exception_ptr& error,
                                         const vcl::EUpdateError* previous) const override;

  /// Applies one of a provider's changes in its place, and answers `uaApplied` when it did.
  vcl::TUpdateRecordEvent OnUpdateRecord;

 protected:
  using TFieldList = std::vector<vcl::TField*>;

  /// Why the dataset holds its session.
  enum TDBFlag { dbfOpened, dbfPrepared, dbfExecSQL, dbfExecProc, dbfProvider };

  TVeluneDataset();
  /// The database layer's constructor and destructor call these, while its hooks exist.
  void SetUp();
  void ShutDown() noexcept;

  // What a database layer supplies.

  /// A new statement that doesn't raise the database's errors.
  virtual std::unique_ptr<TVeluneSQL> CreateVeluneSQL() = 0;
  /// Between a column's bytes in a row and a field buffer. A value that doesn't convert raises and leaves the
  /// target as it was.
  virtual void RecBufToField(const TVeluneFieldDef& def, vcl::ByteView column, vcl::ByteSpan field) const = 0;
  virtual void FieldToRecBuf(const TVeluneFieldDef& def, vcl::ByteSpan column, vcl::ByteView field) const = 0;
  /// A query with a table's name as its parameter, and a row with a "column_name" for each primary-key
  /// column.
  virtual std::string QueryUniqueFields() const { return {}; }

  // The road from the text to a cursor, which a procedure's dataset changes.

  virtual void SetQuery(const vcl::TStrings& lines);
  virtual void QueryChanged();
  virtual void SetParamsList(const TVeluneParams& params);
  /// A master's fields fill the parameters of their names that are not bound.
  virtual void SetDataSource(vcl::TDataSource* source);
  virtual void CreateHandle() { CreateCursor(true); }
  /// Prepares, and then opens or executes.
  virtual void CreateCursor(bool isQuery);
  /// Before the text is prepared: the first when there are no parameters, else the second.
  virtual void CreateParamDesc() {}
  virtual void SetServerParams() {}
  virtual void PrepareSQL(std::string_view text);
  /// Opens or executes the prepared statement.
  virtual void GetCursor(bool isQuery);
  /// The input values as an array, each name once; Null when there are none.
  virtual vcl::Variant GetParamValues() const;
  /// Closes and unprepares.
  virtual void Disconnect();

  /// The first flag connects, and the last to go unprepares and lets the session go. Answers the old value.
  virtual bool SetDBFlag(TDBFlag flag, bool value);
  /// Prepares or unprepares without a flag.
  void SetStatementPrepared(bool prepared);
  virtual void CheckUnPrepared() const;
  /// For the answer of a statement on this session: raises the session's last error when it is false.
  void Check(bool succeeded) const;
  /// Another statement on this dataset's session.
  std::unique_ptr<TVeluneSQL> CreateSecondSQL();
  /// Runs the query again and puts the cursor at the active record's number, or with `bfEOF` after the last
  /// row, unless a row has the key fields of `key`. The caller resyncs. A failure closes the dataset.
  void RefreshCursor(TVeluneKey* key = nullptr, vcl::TBookmarkFlag flag = vcl::bfCurrent);

  // The parts of a search. They leave the cursor wherever the scan ended, and the window as it is.

  /// Answers the key when a row matches; without `MoveCursor` it then holds that row.
  std::optional<TVeluneKey> LocateRecord(std::string_view keyFields, const vcl::Variant& keyValues,
                                         TVeluneSearch search);
  bool LocateRecordForKey(const TFieldList& keyFields, TVeluneKey& key, const TVeluneSearch& search);
  /// Whether the key's fields are the leading columns of the index.
  bool MapsToIndex(const TFieldList& keyFields, bool wild) const;
  /// Gives `GotoKey` and `GotoNearest` their values.
  void SetKeyFields(vcl::TOpenArray keyValues);

  // The framework's hooks.

  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  bool IsCursorOpen() const override { return FVeluneSQL->GetOpened(); }
  void InternalHandleException() override { ZelApplicationHandleException(this); }

  vcl::TGetResult GetRecord(vcl::TRecordBuffer& buffer, vcl::TGetMode mode, bool doCheck) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(vcl::ByteView bookmark) override;
  void InternalSetToRecord(vcl::TRecordBuffer& buffer) override;
  bool FindRecord(bool restart, bool goForward) override;

  std::unique_ptr<vcl::TRecordBuffer> AllocRecordBuffer() override;
  void InternalInitRecord(vcl::TRecordBuffer& buffer) override;
  void ClearCalcFields(vcl::TRecordBuffer& buffer) override;
  void SetFieldData(vcl::TField& field, vcl::ByteView buffer) override;
  void GetBookmarkData(const vcl::TRecordBuffer& buffer, vcl::ByteSpan data) const override;
  void SetBookmarkData(vcl::TRecordBuffer& buffer, vcl::ByteView data) override;
  vcl::TBookmarkFlag GetBookmarkFlag(const vcl::TRecordBuffer& buffer) const override;
  void SetBookmarkFlag(vcl::TRecordBuffer& buffer, vcl::TBookmarkFlag flag) override;

  void DoBeforeEdit() override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalAddRecord(vcl::TRecordBuffer& buffer, bool append) override;
  void InternalCancel() override;
  void InternalDelete() override;
  void InternalRefresh() override;

  vcl::TStrings FSQL;
  std::string FText;
  TVeluneParams FParams{this};
  TVeluneIndexDefs FIndexFields{*this};
  bool FParamCheck = true;
  bool FReadOnly = true;
  bool FSyncInserts = false;
  bool FQueryMode = false;  ///< Preparing only finds the parameters.

 private:
  friend class TVeluneDataLink;
  friend class TVeluneDatasetBlobStream;

  using TCursorCall = bool (TVeluneSQL::*)();

  /// The code of a call that found no row to work on.
  static constexpr int kRowNotFound = 100;

  static TVeluneRecord& RecordOf(vcl::TRecordBuffer& buffer) { return static_cast<TVeluneRecord&>(buffer); }
  static const TVeluneRecord& RecordOf(const vcl::TRecordBuffer& buffer) {
    return static_cast<const TVeluneRecord&>(buffer);
  }
  TVeluneRecord& ActiveRecord() const { return RecordOf(ActiveBuffer()); }

  // Dataset.cpp
  void ReleaseSession();
  void FreeStatement();
  void CloseStatementCursor();
  bool CloseStatement();
  void ReopenCursor();
  void DropCursor();
  void FDoAfterClose();
  void FDoAfterUnPrepare();

  // DatasetParams.cpp
  void SetParamsFromCursor();
  void RefreshParams();
  void ShowMastersRows();

  // DatasetFields.cpp
  TVeluneRecord EmptyRecord();
  TVeluneRecord* GetActiveRecBuf();
  void CheckFieldWritable(const vcl::TField& field) const;
  void StoreColumn(TVeluneRecord& record, const TVeluneFieldDef& column, vcl::ByteView buffer) const;

  // DatasetCursor.cpp
  bool CallCursor(TCursorCall call);
  bool CursorAnswer(bool answer);
  bool Fetch(TCursorCall move);
  void MoveTo(int row) { CursorAnswer(FVeluneSQL->MoveTo(row)); }
  bool FetchRow(int row);
  void CopyCursorRow(TVeluneRecord& record) const;
  bool AcceptCursorRow(TVeluneRecord& record);
  bool IsFiltering() const { return GetFiltered() && GetOnFilterRecord(); }
  bool RecordFilter(TVeluneRecord& record);

  // DatasetEditing.cpp
  bool IsBeingEdited(const TVeluneRecord& record) const;
  bool FetchAgain(const TVeluneRecord& record);
  void ChangeRow(TCursorCall change);
  void PutRecord(const TVeluneRecord& record);
  void SynchronizeCursor(bool goToEnd);
  void UpdateKeyFields();
  bool LocatePostedRow(TVeluneKey& key);
  [[noreturn]] void RaiseRowChanged() const { vcl::DatabaseError(SZelRowChanged, this); }

  // DatasetBlobs.cpp
  static std::shared_ptr<TVeluneBlobValue> EmptyBlobData(const vcl::TBlobField& field);
  std::shared_ptr<TVeluneBlobValue> GetBlobData(const vcl::TBlobField& field, TVeluneRecord& record);
  vcl::TBytes LoadBlob(int row, int column);
  void PutBlobs(const TVeluneRecord& record);

  // DatasetSearch.cpp
  bool LocateAndScroll(std::string_view keyFields, const vcl::Variant& keyValues, TVeluneSearch search);
  TVeluneKey MakeKey(const TFieldList& fields, vcl::TOpenArray values);
  bool GotoIndexKey(bool nearest);
  void ParkIfLast();

  // DatasetScan.cpp
  bool CanStopEarly(const TVeluneKeyColumn& key) const;
  bool IsKnownSorted(const TVeluneKeyColumn& key) const;
  bool ScanAlongIndex(const TVeluneKeyColumn& key, bool fromFirst, const std::function<bool()>& isFound);

  // DatasetCompare.cpp
  std::string TextOf(const TVeluneFieldDef& column, vcl::ByteView value) const;
  TVeluneKeyColumn KeyColumnOf(const vcl::TField& field, const TVeluneRecord& key, bool partialKey) const;
  vcl::ByteView CursorValue(const TVeluneFieldDef& column) const;
  bool MatchesKey(std::span<const TVeluneKeyColumn> key, const TVeluneSearch& search) const;
  int CompareValues(const TVeluneFieldDef& column, vcl::ByteView key, vcl::ByteView row, int length,
                    const TVeluneSearch& search) const;

  std::unique_ptr<TVeluneSQL> FVeluneSQL;
  TVeluneDataLink FDataLink{*this};
  vcl::TParams FPSParams{this};
  vcl::Set<TDBFlag> FDBFlags;
  bool FPrepared = false;
  bool FResumeMode = false;  ///< The dataset closes and opens around a cursor that stays.
  bool FIsResumed = false;

  /// The layout of the records: a copy, since the statement drops its own with the connection.
  std::vector<TVeluneFieldDef> FColumns;
  std::uint32_t FExecution = 0;  ///< Counts the runs of the query.
  int FFetchedRow = kNoRow;      ///< The row that the statement holds just as it fetched it.
  bool FIsLast = false;
  TVeluneRecord* FFilterBuffer = nullptr;
  bool FCacheBlobs = true;

  std::optional<TVeluneRecord> FOldRecBuf;  ///< The record being edited, as the edit found it.
  bool FRowChangedMode = false;             ///< This `Edit` has reported that the row changed.
  bool FPostFailed = false;
  std::vector<std::string> FKeyFields;  ///< What `SyncInserts` finds a posted row by.

  std::optional<TVeluneKey> FIndexBuffer;
  /// The key lengths for which this run's rows were seen to be sorted. Texts may be sorted when whole and
  /// not when cut: "eb" comes after "éa".
  std::set<int> FSeenSorted;
  bool FIndexedLocate = true;
};

}  // namespace kestrune
