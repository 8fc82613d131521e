#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asa/AsaSession.h"
#include "core/Sql.h"

namespace kestrune {

/// The kind of cursor that an open asks of the server.
enum TAsaCursorType : std::uint8_t {
  actDefault,
  actDynamicScroll,
  actFixedScroll,
  actInsensitive,
  actNoScroll,  ///< Forward only.
  actUnique,    ///< Its columns are described anew at each open.
};
std::span<const std::string_view> EnumNames(TAsaCursorType);

/// A statement and its cursor on a `TAsaSession`.
///
/// A client call that fails ends its operation, which cleans up before the session hears of the error: an
/// `OnError` or `OnConnectionTerminated` handler finds the statement in order, and may use it. A failed move
/// leaves no current row, and the next move counts from `RowPos`. A lost connection closes the cursor, which
/// sets `Bof` and `Eof`: when a move answers false, look at `LastErrorCode` before you take it for the end of
/// the rows. (A move that needs no client call leaves the last error as it was.)
///
/// With the session's `AutoCommit`, closing the cursor (by `Close`, by opening it again, by preparing or
/// unpreparing, or by a session that closes) commits what it changed. A commit that fails is rolled back and
/// reported as a change's is: in `LastError` and through `OnError`, and raised with `WantExceptions`; `Close`
/// then answers false, and an open or a prepare that closed such a cursor first answers false and goes no
/// further. A close that releases the statement (an unprepare, a new session, its destruction, a session that
/// closes) reports the failure but never raises it, so a session that closes keeps it in its `LastError`.
/// Only a session that is being destroyed hears of none, and a connection found lost is left for the next
/// call to report.
///
/// After a rollback, a current row that a `Modify` of that transaction changed is read again, as `Curr` reads
/// it, so that it shows what the database holds and the same change made again is sent; edits of it that were
/// not yet sent are dropped, and a failure of the read is the statement's. A row that `Append` made is not.
///
/// Where the library only estimates the number of rows, `RowCount` is that estimate until a move reaches the
/// end, but never less than one more than the rows that moves have reached; `Last` and `MoveToLast` then take
/// some further calls to find the last row's number.
///
/// Decimals travel as doubles. An `unsigned int` column is a `vtInt64` one, and the server refuses a value
/// outside its range when the row is written; an `unsigned bigint` above the signed range does not fit its
/// field type. A `vtBinary` value keeps its own length, in a row and in an output: x'07' is one byte, and
/// x'0700' two. A date outside the years 1 to 9999, as a parameter or as a column's value, is misuse.
class TAsaSQL : public TVeluneSQL {
 public:
  ~TAsaSQL() override;

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  // Settings, which the next open reads.

  TAsaCursorType GetCursorType() const { return FCursorType; }
  void SetCursorType(TAsaCursorType value) { FCursorType = value; }
  TAsaTransIsolation GetTransIsolation() const { return FTransIsolation; }
  void SetTransIsolation(TAsaTransIsolation value) { FTransIsolation = value; }
  /// The prepared query's columns are known only once it runs. Each prepare finds that out afresh.
  bool GetResumable() const;
  void SetResumable(bool value) { multi_result_set = value; }

  /// A procedure's output-only arguments take no parameter value. With this set before the first execution,
  /// the caller gives one for every placeholder, and theirs are passed over.
  void SetValuePerPlaceholder(bool value) { FValuePerPlaceholder = value; }

  /// Runs a text once, without host variables and without touching the prepared sides.
  bool ExecuteImmediate(std::string_view sql);

  bool First() override;
  bool Last() override;
  bool Next() override;
  bool Prev() override;
  bool Curr() override;
  bool Resume() override;
  bool GetStillInProc() const override { return FStillInProc; }

  /// Asks the server to lock the current row. The row buffers are not touched.
  bool Lock();
  bool Modify() override;
  /// The row as the server stored it becomes the current one; after a failure the caller's stays.
  bool Append() override;
  bool Delete() override;

  /// The server's access plan for the open cursor; empty after a failure.
  std::string Explain();
  std::string GetTableName() override;

  bool GetNullIndicator(vcl::ByteView nulls, int fieldNo) const override;
  void PutNullIndicator(vcl::ByteSpan nulls, int fieldNo, bool isNull) const override;
  bool GetBlobTruncIndicator(vcl::ByteView nulls, int fieldNo) const override;
  /// Whether the current row holds less than the whole value of that stream's column.
  bool IsBlobTruncated(const TVeluneBlobStream* blob) const;

 protected:
  void InternalLoadLibraryProcs() override;
  bool InternalPrepare(const win::AnsiString& sql) override;

  bool InternalPrepareOpen(const win::AnsiString& sql) override;
  bool InternalBindOpenVariables(vcl::TStrings& blobVars) override;
  bool InternalOpen(bool readOnly, vcl::TStrings& blobVars) override;
  void InternalClose() override;
  void InternalUnprepareOpen() override;
  void InternalRolledBack() override;

  bool InternalPrepareExecute(const win::AnsiString& sql) override;
  bool InternalBindExecVariables(vcl::TStrings& blobVars) override;
  bool InternalExecute(vcl::TStrings& blobVars) override;
  void InternalUnprepareExecute() override;

  TVariableType InternalGetVariableTypeAndLength(const vcl::Variant& value) override;
  int InternalGetVariableLength(TVeluneFieldTypes type) const override;
  int InternalGetVariableExtType(TVeluneFieldTypes& type) override;
  vcl::Variant InternalGetOutValue(const TVeluneFieldDef& def) override;

  bool InternalIsUniDirectional() const override { return FCursorType == actNoScroll; }
  bool InternalFetchFirst() override;
  bool InternalFetchNext() override;
  bool InternalMoveToFirst() override;
  bool InternalMoveToLast() override;
  bool InternalMoveTo(int rowPos) override;

  vcl::Variant GetFieldData(vcl::ByteView bytes, TVeluneFieldTypes type, TVeluneBlobStream* blob) override;
  void PutFieldData(vcl::ByteSpan bytes, TVeluneFieldTypes type, const vcl::Variant& value,
                    TVeluneBlobStream* blob) override;
  void PutPlainValues(TValues values, TVeluneVariableDefs& variables) override;

 private:
  friend class TAsaBlobStream;

  /// What a client call that did not fail left in the communication area.
  struct TOutcome {
    int Code;
    int Count;
  };
  struct TNames {
    std::vector<std::string> Names;
    bool AreWhole = true;
  };
  class TOutgoingRow;

  // Operations and their failures: see AsaSqlOperation.h.
  bool Run(auto body);
  bool RunChange(const vcl::TStrings& blobVars, auto change);
  /// Ends an operation with its failure, as its last act: the session hears of it, and a handler's exception
  /// that the client holds goes first. Answers false.
  bool Fail(const TAsaResult& result);
  /// After a client call: an error ends the operation; anything else becomes the session's last result.
  /// Inline, as every call is followed by one.
  [[gnu::always_inline]] TOutcome Verify() {
    const TOutcome outcome{FClient->SqlCode(), FClient->SqlCount()};
    if (outcome.Code < 0) [[unlikely]]
      RaiseClientFailure();
    FAsaSession->Check(false);
    return outcome;
  }
  void VerifySuccess();
  /// Ends the operation with the result that the last client call left.
  [[noreturn]] void RaiseClientFailure();
  void Require(bool condition, std::string_view misuse) {
    if (!condition) RaiseLastError(ExceptionClass<EAsaException>, misuse, 0);
  }
  win::AnsiString ToClient(std::string_view text) const;
  std::string FromClient(win::AnsiView text) const;

  // Preparing and describing.
  void PrepareStatement(esql::StatementNumber& statement, const win::AnsiString& sql);
  void PrepareQuery(const win::AnsiString& sql);
  void InternalDropStatement(esql::StatementNumber& statement);
  bool ReleaseQuery();
  bool ReleaseExecute();
  void InternalDescribePrepare();
  void InternalDescribeOpen(bool readOnly);
  TAsaDescriptor Described(TAsaDescriptor descriptor, esql::StatementNumber* statement, esql::Describe kind);
  std::string NameOf(const esql::Tsqlvar& entry) const;
  TNames DescribeNames(std::span<const esql::Tsqlvar> entries, esql::StatementNumber* statement,
                       int maxLength);
  void ForgetColumns();
  void LayOutColumns(TAsaDescriptor descriptor, int columns, esql::StatementNumber* statement);
  void InternalInitFieldDef(TVeluneFieldDefs& defs, esql::Tsqlvar& entry, std::string_view name,
                            int maxLength);
  TVeluneBlobManager::TBlob InternalCreateBlobStream(const std::string& fieldName);

  // Host variables, and the server variables that carry blobs.
  TVeluneFieldTypes TypeForLibrary(TVeluneFieldTypes type);
  bool RunBind(const vcl::TStrings& blobVars, auto bind);
  TAsaDescriptor InternalBindVariables(esql::StatementNumber& statement, TVeluneVariableDefs& variables,
                                       vcl::TStrings& blobVars);
  TAsaDescriptor InternalBindOutVariables(esql::StatementNumber& statement, TVeluneVariableDefs& variables);
  void InternalCreateBlobVariable(const std::string& identifier, vcl::ByteView value,
                                  vcl::TStrings& blobVars);
  /// In line for the empty list of most opens and executions, which send no blob.
  void InternalDropBlobVariables(std::span<const std::string> identifiers) {
    if (!identifiers.empty()) [[unlikely]]
      DropBlobVariables(identifiers);
  }
  void DropBlobVariables(std::span<const std::string> identifiers);
  void InternalLocalExecute(std::string_view sql, TValues values = {});
  std::string IdentifierOf(const std::string& name);

  // Opening, closing and executing.
  TOutcome OpenClientCursor(bool readOnly, std::span<const std::string> blobVars);
  std::optional<TAsaResult> CloseCursor();
  void ReportReleaseFailure(const TAsaResult& result);
  void RequireWholeOutputs();
  // In line, as every execution asks, and most run inside a transaction.
  bool AutoCommits() const { return FAsaSession->GetAutoCommit() && !FAsaSession->GetInTransaction(); }
  void InternalAutoCommit() {
    if (AutoCommits()) CommitChange();
  }
  void CommitChange();
  void RollBackFailedCommit();

  // Moving.
  TOutcome MoveServer(auto call);
  TOutcome MoveCursor(esql::FetchOp op, int offset);
  TOutcome VerifyMove() {
    // In line, as every move comes this way, and a failed look beyond the count is seldom held.
    if (FLookFailure) [[unlikely]]
      RaiseLookFailure();
    return Verify();
  }
  void RaiseLookFailure();
  TOutcome SingleFetch(esql::FetchOp op, int offset, esql::FetchOption option);
  int FetchBlock(esql::FetchOp op, int offset);
  bool FetchFollowing();
  void GoToRow(int rowPos);
  void ParkBeforeFirst();
  void ParkAfterLast();
  void StartResult(int rowCount);
  void ForgetPosition();
  int ServerRow() const { return FRowPos - FFetchPos + std::max(FFetchedRows - 1, 0); }
  void RecoverPosition();
  void NeedExactRowCount();
  /// In line for an exact count, which most results have from their first fetch on.
  void KeepCountAhead() {
    if (!FRowCountIsExact) LookAhead();
  }
  void LookAhead();
  bool StandsBeyondBlock() const;
  void TakeFetchedRows(int count);
  void ShrinkBlock();
  void TrimFetchBuffer();
  bool ConvertFetchedBuffers();
  void ShowNoRow();

  // Field values that are not plain numbers; `ConvertFromField` takes an ASCII text first, and leaves the
  // rest to `ConvertOtherFromField`, so that the commonest text costs a short call.
  vcl::Variant ConvertFromField(vcl::ByteView bytes, TVeluneFieldTypes type, TVeluneBlobStream* blob);
  [[gnu::noinline]] vcl::Variant ConvertOtherFromField(vcl::ByteView bytes, TVeluneFieldTypes type,
                                                       TVeluneBlobStream* blob);
  void ConvertToField(vcl::ByteSpan bytes, TVeluneFieldTypes type, const vcl::Variant& value,
                      TVeluneBlobStream* blob);
  /// Writes a value that plainly fits, as `PutPlainValues` has it.
  void PutPlainFieldData(vcl::ByteSpan bytes, TVeluneFieldTypes type, const vcl::Variant& value);

  // Positioned changes.
  void RequireUpdatable();
  /// Before a change sends anything: each blob that it sends, all or only the written ones, is at hand and
  /// can travel. False when one can't be loaded; raises for one that can't travel.
  bool ReadyOutgoingBlobs(bool onlyWritten);
  void AcceptModifiedRow();
  void MarkBlobTruncated(int fieldNo);

  // The session and its client, as of the last `InternalNeedLibrary`; good while a side is prepared.
  TAsaSession* FAsaSession = nullptr;
  TAsaClient* FClient = nullptr;
  int sql_lib_version = 0;

  /// The statement numbers; 0 for none. After `Prepare` they are the same, and when one side drops that
  /// statement, the other prepares its text again once it needs it.
  esql::StatementNumber stmt_open = 0;
  esql::StatementNumber stmt_exec = 0;
  TAsaDescriptor sqlda_open;  ///< Points into the block: an entry for each column of each row.
  TAsaDescriptor sqlda_openbind;
  TAsaDescriptor sqlda_execbind;
  TAsaDescriptor sqlda_execbindout;  ///< None for a statement without outputs.

  win::AnsiString FCursorName;
  TAsaCursorType FCursorType = actDefault;
  TAsaTransIsolation FTransIsolation = atUnchanged;
  bool FValuePerPlaceholder = false;
  bool multi_result_set = false;
  bool ignore_blanks = false;
  bool FStillInProc = false;
  bool FFirstFetchOp = false;
  bool FInBeforeClose = false;
  bool FRowCountIsExact = false;
  bool FPositionLost = false;  ///< A move failed, so the server's cursor may be anywhere.
  /// The current row took the values of a `Modify` that a rollback may take back, and is not yet read again.
  bool FRowAccepted = false;
  /// The current row is one that `Append` made, which a fetch can't come back to.
  bool FRowAppended = false;
  /// The failure that a look beyond an estimated count met, which belongs to the move that reaches its row.
  std::optional<TAsaResult> FLookFailure;
};

/// In line, as every fetch takes its rows so.
inline void TAsaSQL::TakeFetchedRows(int count) {
  FFetchedRows = std::clamp(count, 0, FFetchCount);
  // A call that found no row says nothing of what it may have left in the block.
  if (FFetchedRows > 0) NoteRowsWritten(FFetchedRows);
  if (ignore_blanks) TrimFetchBuffer();
}

/// Inline and small enough to stay so, so that a read through a statement of this type takes a number
/// without a call. A text, which is built in memory of its own anyway, takes the call.
inline vcl::Variant TAsaSQL::GetFieldData(vcl::ByteView bytes, TVeluneFieldTypes type,
                                          TVeluneBlobStream* blob) {
  switch (type) {
    case vtInteger: return vcl::Load<std::int32_t>(bytes);
    case vtInt64: return vcl::Load<std::int64_t>(bytes);
    case vtFloat:
    case vtCurrency: return vcl::Load<double>(bytes);
    default: return ConvertFromField(bytes, type, blob);
  }
}

}  // namespace kestrune
