#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/BlobStream.h"
#include "core/Errors.h"
#include "core/FieldDefs.h"
#include "core/Session.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Variant.h"

namespace vcl {
class TMemoryStream;
class TPicture;
}  // namespace vcl

namespace kestrune {

/// Null. A parameter list that holds only this is an empty one.
extern const vcl::Variant ZelEmptyParam;

/// A statement and its cursor, which a database layer reaches through the hooks.
///
/// It has two independent sides. The cursor side prepares a query, opens it and fetches rows; the execute
/// side prepares and runs a statement without a cursor. A failed database call answers false and leaves its
/// error in the session, or raises with `WantExceptions`. Misuse always raises, with code 0; a character
/// that Windows-1252 lacks, in the SQL outside its comments or for an 8-bit column, is misuse, as are a zero
/// character anywhere in the SQL or in a text parameter or field value that goes in the row, and a parameter
/// value above the range of a signed 64-bit integer, which no host variable holds.
///
/// Parameters are the values of the placeholders in order, or one Variant array of them. A column or host
/// variable is designated by its position from 0, or by its name in any case.
class TVeluneSQL : public vcl::TComponent {
 public:
  ~TVeluneSQL() override;

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  /// Raises `ZEL_ERR_SESS_NIL` when there is none, except in a designer.
  TVeluneSession* GetSession() const { return IsDesigning() ? FSession : &Session(); }
  TVeluneSession* GetSessionObject() const { return FSession; }
  /// Unprepares both sides, also when the session stays the same.
  void SetSession(TVeluneSession* session);

  // Both sides.

  /// Prepares one text for both sides. It closes the cursor first, and when that fails, as `Close` can, it
  /// answers false and keeps what was prepared.
  bool Prepare(std::string_view sql);
  void Unprepare();

  // The cursor side. A text that is already prepared is not prepared again. Here and on the execute side,
  // `params` give each placeholder one value, in order, but a procedure's argument that it only returns; a
  // value too few or too many fails the call. A Null alone stands for no values.

  bool PrepareOpen(std::string_view sql);
  void UnprepareOpen();
  /// Prepares without opening; false too when a text newly prepared has no columns.
  bool Describe(std::string_view sql);

  /// Opens the cursor before the first row.
  bool Open(std::string_view sql, vcl::TOpenArray params, bool readOnly);
  bool OpenPrepared(vcl::TOpenArray params, bool readOnly);
  /// Open the cursor and fetch the first row. Over an empty result they answer false, with the cursor open.
  bool OpenRead(std::string_view sql, vcl::TOpenArray params = {});
  bool OpenWrite(std::string_view sql, vcl::TOpenArray params = {});
  bool OpenReadPrepared(vcl::TOpenArray params = {});
  bool OpenWritePrepared(vcl::TOpenArray params = {});
  /// The cursor side stays prepared. False when the close failed, as a commit that follows it can; the
  /// failure is reported as any other, and what the cursor changed is lost. An open, `Prepare` and
  /// `PrepareOpen` close first, and answer false without going on when that fails. An unprepare reports such
  /// a failure too, but never raises it.
  bool Close();

  // The execute side.

  bool PrepareExecute(std::string_view sql);
  void UnprepareExecute();
  bool Execute(std::string_view sql, vcl::TOpenArray params = {});
  bool ExecutePrepared(vcl::TOpenArray params = {});
  /// An output of the last execution, or else one of its inputs.
  vcl::Variant GetOutVar(const vcl::Variant& variable);
  int GetRowsProcessed() const { return FRowsProcessed; }

  // Moving. Each of the first five is true when a row is current afterwards.

  virtual bool First() = 0;
  virtual bool Last() = 0;
  virtual bool Next() = 0;
  virtual bool Prev() = 0;
  /// Reads the current row from the server again.
  virtual bool Curr() = 0;
  /// Park the cursor before the first row, or after the last.
  bool MoveToFirst();
  bool MoveToLast();
  /// Goes to a row, counted from 0, without reading it; `Curr` does that. Outside the result it parks.
  bool MoveTo(int rowPos);
  /// Goes to the first row of a procedure's next result set.
  virtual bool Resume() { return false; }
  virtual bool GetStillInProc() const { return false; }

  // Changing. They send the current row through an updatable cursor.

  virtual bool Modify() = 0;
  virtual bool Append() = 0;
  virtual bool Delete() = 0;
  bool CanModify() const { return FOpened && !FReadOnly; }

  // The columns. For one that doesn't exist, these answer none, empty, 0 or false.

  const TVeluneFieldDefs& GetFieldDefs() const { return FFieldDefs; }
  int GetFieldCount() const { return FFieldDefs.GetCount(); }
  const TVeluneFieldDef* GetField(const vcl::Variant& field) const { return Find(FFieldDefs, field); }
  bool FindField(std::string_view name) const { return FFieldDefs.IndexOf(name) >= 0; }
  std::string GetFieldName(int fieldNo) const;
  TVeluneFieldTypes GetFieldType(const vcl::Variant& field) const;
  int GetFieldSize(const vcl::Variant& field) const;
  int GetFieldLength(const vcl::Variant& field) const;
  int GetFieldPrecision(const vcl::Variant& field) const;
  int GetFieldDecimals(const vcl::Variant& field) const;
  bool GetFieldNulls(const vcl::Variant& field) const;
  /// The table that the query reads.
  virtual std::string GetTableName();

  // The current row. A column that doesn't exist raises, except where it is named by a text.

  bool IsFieldNull(const vcl::Variant& field);
  /// Says nothing of NULL: ask `IsFieldNull` first. Inline, as a read calls it for every column of every row:
  /// a column named by its position is then found without a look at the other kinds of designator.
  vcl::Variant GetFieldValue(const vcl::Variant& field) {
    const TVeluneFieldDef& def = RequireField(field);
    // Apart, so that the common column, which has no stream to keep alive, goes straight to the conversion.
    if (IsBlobType(def.GetDataType())) return GetBlobValue(def);
    return GetFieldData(def.In(GetCurrBuffer()), def.GetDataType(), nullptr);
  }
  /// The value as it was fetched. A blob that was written since is loaded again for this, and is Null when
  /// that fails, as when no row stands under the cursor; the failure is reported as the statement's.
  vcl::Variant GetOldValue(const vcl::Variant& field);
  void SetFieldValue(const vcl::Variant& field, const vcl::Variant& value);
  bool IsFieldDirty(const vcl::Variant& field);
  bool IsDirty();

  /// Fill columns with zero bytes and make them NULL, or not NULL.
  void ClearField(std::string_view name);
  void ClearFieldNotNull(std::string_view name);
  void Clear() { ClearRow(true); }
  void ClearNotNull() { ClearRow(false); }

  void GraphicToBlob(const vcl::Variant& field, vcl::TPicture* picture, TVeluneGraphicType type);
  /// These three answer false, and leave their target alone, when their source is a blob that fails to load.
  bool StreamToBlob(const vcl::Variant& field, vcl::TStream* stream);
  bool BlobToStream(const vcl::Variant& field, vcl::TStream* stream);
  bool BlobToGraphic(const vcl::Variant& field, vcl::TPicture* picture, TVeluneGraphicType type);
  TVeluneBlobManager& GetBlobManager() { return FBlobManager; }

  // The packed rows, for the layers that read them in place. They last until the result is described again.

  vcl::ByteSpan GetCurrBuffer() { return FCurrBuffer; }
  vcl::ByteSpan GetOldBuffer() {
    TakeOldRow();
    return FOldBuffer;
  }
  vcl::ByteSpan GetCurrNullsBuffer() { return FCurrNullsBuffer; }
  vcl::ByteSpan GetOldNullsBuffer() {
    TakeOldRow();
    return FOldNullsBuffer;
  }
  int GetRecordSize() const { return FRecordSize; }
  int GetNullsBufSize() const { return FNullsBufSize; }
  virtual bool GetNullIndicator(vcl::ByteView nulls, int fieldNo) const = 0;
  virtual void PutNullIndicator(vcl::ByteSpan nulls, int fieldNo, bool isNull) const = 0;
  /// The row holds only a part of this blob's value, or none of it.
  virtual bool GetBlobTruncIndicator(vcl::ByteView nulls, int fieldNo) const = 0;

  const TVeluneVariableDefs& GetVariablesQuery() const { return FVariablesQuery; }
  const TVeluneVariableDefs& GetVariablesExecIn() const { return FVariablesExecIn; }
  const TVeluneVariableDefs& GetVariablesExecOut() const { return FVariablesExecOut; }

  // State and settings.

  bool GetIsPreparedOpen() const { return FIsPreparedOpen; }
  bool GetIsPreparedExecute() const { return FIsPreparedExecute; }
  bool GetOpened() const { return FOpened; }
  bool GetBof() const { return FBOF; }
  void SetBof(bool value) { FBOF = value; }
  bool GetEof() const { return FEOF; }
  void SetEof(bool value) { FEOF = value; }
  /// From 0; -1 before the first row.
  int GetRowPos() const { return FRowPos; }
  void SetRowPos(int value) { FRowPos = value; }
  int GetRowCount() const { return FRowCount; }
  void SetRowCount(int value) { FRowCount = value; }

  bool GetWantExceptions() const { return FWantExceptions; }
  void SetWantExceptions(bool value) { FWantExceptions = value; }
  /// The most rows that one client call fetches. A value outside 1 to 1000 is ignored.
  int GetMaxFetchCount() const { return FMaxFetchCount; }
  void SetMaxFetchCount(int value);
  /// The bytes of a blob that are fetched with its row. A value outside 0 to 32763 is ignored.
  int GetBlobSize() const { return FBlobSize; }
  void SetBlobSize(int value);

  // Errors, which the session keeps.

  const std::string& GetLastError() const { return Session().GetLastError(); }
  int GetLastErrorCode() const { return Session().GetLastErrorCode(); }
  bool Check(bool raise) { return Session().Check(raise); }
  void CheckPushError() { Session().CheckPushError(); }
  bool CheckPopError(bool raise) { return Session().CheckPopError(raise); }
  [[noreturn]] void RaiseLastError(EVeluneExceptionClass exceptionClass, std::string_view message, int code) {
    Session().RaiseLastError(exceptionClass, message, code);
  }

  // Conversions that never raise: a value without an answer gives empty text, 0 or false.

  static std::string SetVarToStr(const vcl::Variant& value);
  static std::int32_t SetVarToInt(const vcl::Variant& value);
  static std::int64_t SetVarToInt64(const vcl::Variant& value);
  static double SetVarToFloat(const vcl::Variant& value);
  static bool SetVarToBoolean(const vcl::Variant& value);
  static vcl::TDateTime SetVarToDateTime(const vcl::Variant& value);
  /// A byte array; Null for no bytes.
  static vcl::Variant StrToVarByte(vcl::ByteView bytes);
  static vcl::Variant StreamToVarByte(const vcl::TMemoryStream* stream);
  /// The stream's bytes as UTF-16 text.
  static std::string StreamToStr(const vcl::TMemoryStream* stream);
  /// Any ordinal kind passes for an integer kind of up to 32 bits; other kinds must match.
  static bool CheckVarType(const vcl::Variant& value, vcl::TVarType type);

  vcl::TNotifyEvent BeforeOpen;
  vcl::TNotifyEvent AfterOpen;
  vcl::TNotifyEvent BeforeClose;
  vcl::TNotifyEvent AfterClose;
  vcl::TNotifyEvent AfterPrepare;
  vcl::TNotifyEvent AfterUnprepare;

 protected:
  using TValues = std::span<const vcl::Variant>;

  struct TVariableType {
    TVeluneFieldTypes DataType;
    int Length;
  };

  /// Unprepares both sides. The database layer's destructor calls it, while its hooks still exist.
  void ShutDown() noexcept;

  /// The session; raises `ZEL_ERR_SESS_NIL` when there is none.
  TVeluneSession& Session() const {
    if (!FSession) throw EVeluneException(ZEL_ERR_SESS_NIL);
    return *FSession;
  }
  /// Has the session load its library, and binds this statement's entry points, unless that is done.
  void InternalNeedLibrary();
  /// Records the text as the session's last statement and gives it as the client library takes it.
  win::AnsiString StatementToOem(std::string_view sql);
  /// Fires a close or unprepare event, unless the statement is being torn down.
  void FireReleaseEvent(const vcl::TNotifyEvent& event) {
    if (event && !IsDestroying() && !FMuted) vcl::Fire(event, this);
  }
  /// Whether the cursor side is being released: by `UnprepareOpen`, and so by a destructor, a new session or
  /// a connection that closes or is lost.
  bool IsUnpreparing() const { return FUnpreparing; }
  /// Called by `InternalClose` when it has reported a failure without raising, so that `Close`, and an open
  /// which closed the cursor first, answer false.
  void NoteFailedClose() { FCloseFailed = true; }

  /// Makes the row and null buffers, once `FRecordSize`, `FNullsBufSize` and `FFetchCount` are set.
  void InternalAllocOpenBuffer();
  /// Frees them and the blob streams.
  void InternalFreeOpenBuffer();
  /// Fills the block with zero bytes and NULL indicators, where a call may have written since. It counts the
  /// whole block as written again, for the call that comes next.
  void ClearBlock();
  /// Makes that row of the block the current row, and the old row too. The old row is copied only once it is
  /// asked for, as a read seldom asks: every write of the block goes through `ClearBlock`, which copies it
  /// first.
  void ShowBlockRow(int row);
  /// After a call that said how many rows it wrote, from the first: the rest of the block is still clear.
  void NoteRowsWritten(int rows) { FWrittenRows = std::clamp(rows, 0, FWrittenRows); }
  /// Appends a definition, with "_1", "_2" and so on after its name when a result column has that name.
  void InternalAddFieldDef(TVeluneFieldDefs& defs, std::string_view name,
                           const TVeluneFieldAttributes& attributes) const;
  bool IsColumnDirty(const TVeluneFieldDef& def);

  /// The values that a parameter list stands for. In line, as each open and execution asks.
  static TValues InternalCheckVarValues(vcl::TOpenArray params) {
    if (params.empty()) return {};
    const vcl::Variant& first = params.front();
    if (const auto* list = first.GetIf<vcl::TVarArray>()) return *list;
    if (params.size() == 1 && (first.IsNull() || first.IsEmpty())) return {};
    return params;
  }
  /// How a value travels as a host variable. An unsigned 64-bit value goes as a signed one, or is misuse.
  virtual TVariableType InternalGetVariableTypeAndLength(const vcl::Variant& value);
  /// Writes the values into `variables`, whose definitions and binding stay when the values fit them.
  void InternalSetVariables(TValues values, TVeluneVariableDefs& variables);
  void SetRowsProcessed(int value) { FRowsProcessed = value; }

  // The hooks. One that answers false ends the operation. Those with a body keep the state: an override calls
  // it when its own work is done.

  virtual void InternalLoadLibraryProcs() = 0;
  virtual bool InternalPrepare(const win::AnsiString& sql) = 0;

  virtual bool InternalPrepareOpen(const win::AnsiString& sql);
  /// Binds `FVariablesQuery`, sets its `IsBound`, and lists in `blobVars` the variables sent as blobs.
  virtual bool InternalBindOpenVariables(vcl::TStrings& blobVars) = 0;
  // These two in line, as every open and close of a database layer's cursor ends with them.
  virtual bool InternalOpen(bool readOnly, vcl::TStrings& /*blobVars*/) {
    FRowPos = -1;
    FBOF = FEOF = false;
    FReadOnly = readOnly;
    return FOpened = true;
  }
  /// Also called when nothing is open. While `IsUnpreparing`, it must not raise.
  virtual void InternalClose() {
    FFetchPos = FFetchedRows = FRowCount = 0;
    FRowPos = -1;
    FBOF = FEOF = true;
    FOpened = false;
  }
  virtual void InternalUnprepareOpen();
  /// After the session's transaction was rolled back: a layer whose current row shows a change of that
  /// transaction shows the row again as the database holds it.
  virtual void InternalRolledBack() {}

  virtual bool InternalPrepareExecute(const win::AnsiString& sql);
  virtual bool InternalBindExecVariables(vcl::TStrings& blobVars) = 0;
  virtual bool InternalExecute(vcl::TStrings& blobVars) = 0;
  virtual void InternalUnprepareExecute();

  virtual int InternalGetVariableLength(TVeluneFieldTypes type) const = 0;
  /// The client's type code; may change `type` to one that the client has.
  virtual int InternalGetVariableExtType(TVeluneFieldTypes& type) = 0;
  /// What the last execution left in that variable of `FVariablesExecOut`; Null for NULL.
  virtual vcl::Variant InternalGetOutValue(const TVeluneFieldDef& def) = 0;

  virtual bool InternalIsUniDirectional() const = 0;
  /// After a fetch, the row and its indicators are in both the current and the old buffers, every blob stream
  /// is empty, and `FRowPos`, `FBOF` and `FEOF` say where the cursor is.
  virtual bool InternalFetchFirst() = 0;
  virtual bool InternalFetchNext() = 0;
  virtual bool InternalMoveToFirst() = 0;
  virtual bool InternalMoveToLast() = 0;
  virtual bool InternalMoveTo(int rowPos) = 0;

  /// Convert between a value's bytes in a row and a Variant. `blob` is a blob column's stream, else none.
  virtual vcl::Variant GetFieldData(vcl::ByteView bytes, TVeluneFieldTypes type, TVeluneBlobStream* blob) = 0;
  virtual void PutFieldData(vcl::ByteSpan bytes, TVeluneFieldTypes type, const vcl::Variant& value,
                            TVeluneBlobStream* blob) = 0;
  /// As `PutFieldData` for each value, into the buffer of `variables`, for values that have just been found
  /// to fit them plainly: an integer for `vtInteger`, a double for `vtFloat`, an ASCII text without a zero
  /// character that leaves room for its terminator for `vtString`. A layer may write them without looking at
  /// their characters again.
  virtual void PutPlainValues(TValues values, TVeluneVariableDefs& variables) {
    PutValues(values, variables);
  }
  /// Writes each value into the buffer of `variables` through `PutFieldData`.
  void PutValues(TValues values, TVeluneVariableDefs& variables);

  win::AnsiString FCurrOpenStatement;  ///< The prepared texts, as the client library takes them.
  win::AnsiString FCurrExecStatement;
  TVeluneFieldDefs FFieldDefs;
  TVeluneVariableDefs FVariablesQuery;
  TVeluneVariableDefs FVariablesExecIn;
  TVeluneVariableDefs FVariablesExecOut;
  TVeluneBlobManager FBlobManager{*this};

  vcl::TBytes FBuffer;  ///< The block: the rows of one fetch.
  vcl::TBytes FNullsBuffer;
  vcl::TBytes FCurrBuffer;  ///< The current row, which field writes change.
  vcl::TBytes FCurrNullsBuffer;
  vcl::TBytes FOldBuffer;  ///< The current row as it was fetched.
  vcl::TBytes FOldNullsBuffer;
  int FRecordSize = 0;
  int FNullsBufSize = 0;
  int FOldRowInBlock = -1;  ///< The row of the block that the old row is yet to be copied from; -1 for none.

  int FFetchCount = 0;          ///< Rows asked of each fetch.
  int FPreparedFetchCount = 0;  ///< Rows that the block has room for.
  int FWrittenRows = 0;         ///< Rows of the block, from the first, that may be other than clear.
  int FFetchedRows = 0;         ///< Rows in the block.
  int FFetchPos = 0;            ///< The current row's place in the block.
  int FRowPos = -1;
  int FRowCount = 0;
  bool FBOF = false;
  bool FEOF = false;
  bool FReadOnly = false;

 private:
  friend class TVeluneSession;

  static const TVeluneFieldDef* Find(const TVeluneFieldDefs& defs, const vcl::Variant& designator) {
    const auto* position = designator.GetIf<int>();
    return position ? defs.GetItem(*position) : Search(defs, designator);
  }
  static const TVeluneFieldDef* Search(const TVeluneFieldDefs& defs, const vcl::Variant& designator);

  void InternalInvalidateLibrary() { FLibraryProcsDirty = true; }
  void UnprepareRegardless();
  void UnprepareSilently();
  std::optional<win::AnsiString> BeginOpen(std::string_view sql, bool prepareAnew = false);
  bool BeginOpenPrepared();
  bool OpenCursor(const win::AnsiString& sql, vcl::TOpenArray params, bool readOnly);
  bool FetchFirstRow();
  bool EndOpen(bool succeeded);
  bool RunStatement(const win::AnsiString& sql, vcl::TOpenArray params);
  bool InternalNeedNewVariables(TValues values, const TVeluneVariableDefs& variables);

  [[noreturn]] void RaiseMisuse(std::string_view message);
  /// A text in the row ends at its first zero character, and the rest would be lost without a word: such a
  /// text is misuse. `what` names it in the message.
  void RequireNoZeroChar(std::string_view text, std::string_view what);
  void RequireOpen();
  void RequireWritable();
  const TVeluneFieldDef& RequireField(const vcl::Variant& field) {
    const TVeluneFieldDef* def = GetField(field);
    if (!def) RaiseFieldNotFound(field);
    return *def;
  }
  [[noreturn]] void RaiseFieldNotFound(const vcl::Variant& field);
  TVeluneBlobManager::TBlob BlobOf(const TVeluneFieldDef& def) const;
  vcl::Variant GetBlobValue(const TVeluneFieldDef& def);
  void WriteBlob(const TVeluneFieldDef& def, TVeluneBlobStream& blob, vcl::ByteView bytes);
  void ClearColumn(const TVeluneFieldDef& def, bool isNull);
  void ClearRow(bool isNull);
  /// Copies the old row out of the block, where `ShowBlockRow` left it. Inline, as a block of one row, that
  /// of an updatable cursor, has it taken at every fetch.
  void TakeOldRow() {
    if (FOldRowInBlock < 0) return;
    const std::size_t at = std::exchange(FOldRowInBlock, -1);
    std::copy_n(FBuffer.data() + at * FRecordSize, FRecordSize, FOldBuffer.data());
    std::copy_n(FNullsBuffer.data() + at * FNullsBufSize, FNullsBufSize, FOldNullsBuffer.data());
  }

  TVeluneSession* FSession = nullptr;  ///< The session clears it when it goes.
  vcl::TStrings FBlobVariables;
  int FRowsProcessed = 0;
  int FMaxFetchCount = 25;
  int FBlobSize = 0;
  bool FLibraryProcsDirty = true;
  bool FIsPreparedOpen = false;
  bool FIsPreparedExecute = false;
  bool FOpened = false;
  bool FWantExceptions = false;
  bool FMuted = false;
  bool FUnpreparing = false;
  bool FCloseFailed = false;
};

}  // namespace kestrune
