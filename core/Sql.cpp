/// A statement's life cycle: preparing, opening, executing and releasing its two sides.

#include "core/Sql.h"

#include <algorithm>
#include <utility>

#include "core/SqlExtractors.h"
#include "core/SqlScanner.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

constexpr int kLargestFetchCount = 1000;
constexpr int kLargestBlobSize = 32763;

/// Whether nothing but a comment would lose a character. A "?" in its place is other data, or a placeholder.
bool TravelsAsAnsi(std::string_view sql) {
  if (win::IsAscii(sql)) return true;
  std::string code;
  // Walks the text byte by byte, with `quote` holding the open quote character, or 0 outside
  // quotes. In 'it''s' the second quote closes the text and the third opens it again, so a doubled
  // quote needs no case of its own. Comments are looked for only outside quotes, since the same
  // characters inside a literal are data.
  for (char quote = 0; !sql.empty();) {
    const std::size_t comment = quote ? 0 : CommentLength(sql);
    if (comment == 0) code += sql[0];
    if (sql[0] == quote)
      quote = 0;
    else if (!quote && (sql[0] == '\'' || sql[0] == '"'))
      quote = sql[0];
    // A comment is skipped whole, and anything else one byte at a time, so each round gets nearer
    // to the end.
    sql.remove_prefix(std::max<std::size_t>(comment, 1));
  }
  return win::TryToAnsi(code).has_value();
}

}  // namespace

const vcl::TClass& TVeluneSQL::Class() {
  static const auto info = vcl::DescribeClass<TVeluneSQL, vcl::TComponent>(
      "TVeluneSQL", {vcl::Property("Session", &TVeluneSQL::GetSessionObject, &TVeluneSQL::SetSession)});
  return info;
}

TVeluneSQL::~TVeluneSQL() {
  // Only the link is undone here. The hooks that release a cursor belong to the derived class,
  // which is already gone, so its destructor must have called `ShutDown` before.
  if (FSession) std::erase(FSession->FQueries, this);
}

void TVeluneSQL::ShutDown() noexcept {
  // Comes first, because `FireReleaseEvent` then holds back the close and unprepare events of a
  // statement that is half gone.
  Destroying();
  try {
    Unprepare();
  } catch (const std::exception&) {
    ZelApplicationHandleException(this);
  }
}

/// For a session that is going: a handler's error is shown, but can't keep the statement on the connection.
void TVeluneSQL::UnprepareRegardless() {
  try {
    Unprepare();
  } catch (const std::exception&) {
    ZelApplicationHandleException(this);
    // The second attempt releases what the first left behind. It runs muted, so the handler that
    // raised is not called again.
    UnprepareSilently();
  }
}

void TVeluneSQL::UnprepareSilently() {
  const vcl::ScopedValue muted(FMuted, true);
  Unprepare();
}

void TVeluneSQL::SetSession(TVeluneSession* session) {
  if (FSession) FSession->RemoveQuery(*this);
  if (session) session->AddQuery(*this);
}

void TVeluneSQL::InternalNeedLibrary() {
  if (!FLibraryProcsDirty) return;
  Session().InternalNeedLibrary();
  InternalLoadLibraryProcs();
  // Cleared only after the binding, so that a failure in either call above leaves the flag set and
  // the next use tries again.
  FLibraryProcsDirty = false;
}

void TVeluneSQL::SetMaxFetchCount(int value) {
  if (value >= 1 && value <= kLargestFetchCount) FMaxFetchCount = value;
}

void TVeluneSQL::SetBlobSize(int value) {
  if (value >= 0 && value <= kLargestBlobSize) FBlobSize = value;
}

win::AnsiString TVeluneSQL::StatementToOem(std::string_view sql) {
  win::AnsiString text = win::ToAnsi(sql);
  // Recorded before the checks, so a text that is refused below can still be read from the session
  // as its last statement.
  Session().FLastStatement = sql;
  // The client library reads the text up to its first zero, and would run what stands before it.
  if (sql.find('\0') != std::string_view::npos) RaiseMisuse(ZEL_ERR_STMT_ZERO_CHAR);
  if (!TravelsAsAnsi(sql)) RaiseMisuse(ZEL_ERR_STMT_NOT_ANSI);
  Session().TranslateChar(text, true);
  return text;
}

std::string TVeluneSQL::GetTableName() {
  win::AnsiString text = FCurrOpenStatement;
  // Works on the copy, since the conversion is done in place and `BeginOpen` compares later texts
  // with `FCurrOpenStatement` in its converted form.
  Session().TranslateChar(text, false);
  return ZelGetTableNameFromSQL(win::FromAnsi(text));
}

/// Closes the cursor first, as an open does, so that the failure of its commit is heard and keeps the old
/// text.
bool TVeluneSQL::Prepare(std::string_view sql) {
  // Converted before anything is released: a text that is misuse raises here, with the cursor
  // still open and both preparations intact.
  const win::AnsiString text = StatementToOem(sql);
  if (!Close()) return false;
  Unprepare();
  return InternalPrepare(text);
}

void TVeluneSQL::Unprepare() {
  UnprepareOpen();
  UnprepareExecute();
}

bool TVeluneSQL::PrepareOpen(std::string_view sql) {
  const win::AnsiString text = StatementToOem(sql);
  if (!Close()) return false;
  UnprepareOpen();
  return InternalPrepareOpen(text);
}

void TVeluneSQL::UnprepareOpen() {
  // Tells `InternalClose`, through `IsUnpreparing`, that it must not raise, so the steps below are
  // reached.
  const vcl::ScopedValue releasing(FUnpreparing, true);
  InternalClose();
  if (FIsPreparedOpen) InternalUnprepareOpen();
  FVariablesQuery.Clear();
}

bool TVeluneSQL::Describe(std::string_view sql) {
  const std::optional<win::AnsiString> text = BeginOpen(sql);
  // After `BeginOpen` the side is still prepared only when the text is the same as before. That
  // answers true at once, without a look at the column count.
  return text && (FIsPreparedOpen || (InternalPrepareOpen(*text) && GetFieldCount() > 0));
}

bool TVeluneSQL::Open(std::string_view sql, vcl::TOpenArray params, bool readOnly) {
  const std::optional<win::AnsiString> text = BeginOpen(sql);
  return text && EndOpen(OpenCursor(*text, params, readOnly));
}

bool TVeluneSQL::OpenRead(std::string_view sql, vcl::TOpenArray params) {
  const std::optional<win::AnsiString> text = BeginOpen(sql);
  return text && EndOpen(OpenCursor(*text, params, true) && FetchFirstRow());
}

bool TVeluneSQL::OpenWrite(std::string_view sql, vcl::TOpenArray params) {
  // `FReadOnly` still holds the mode of the last open, as closing doesn't reset it. After a
  // read-only cursor even the same text is therefore prepared anew.
  const std::optional<win::AnsiString> text = BeginOpen(sql, FReadOnly);
  return text && EndOpen(OpenCursor(*text, params, false) && FetchFirstRow());
}

bool TVeluneSQL::OpenPrepared(vcl::TOpenArray params, bool readOnly) {
  return BeginOpenPrepared() && EndOpen(OpenCursor(FCurrOpenStatement, params, readOnly));
}

bool TVeluneSQL::OpenReadPrepared(vcl::TOpenArray params) {
  return BeginOpenPrepared() && EndOpen(OpenCursor(FCurrOpenStatement, params, true) && FetchFirstRow());
}

bool TVeluneSQL::OpenWritePrepared(vcl::TOpenArray params) {
  return BeginOpenPrepared() && EndOpen(OpenCursor(FCurrOpenStatement, params, false) && FetchFirstRow());
}

/// Closes the cursor, and keeps the preparation only for the same text. The close comes first in any case,
/// so that it is not one of an unprepare, whose failure would go unheard. None when the close failed.
std::optional<win::AnsiString> TVeluneSQL::BeginOpen(std::string_view sql, bool prepareAnew) {
  win::AnsiString text = StatementToOem(sql);
  if (!Close()) return std::nullopt;
  // Running one query again with other parameter values finds the text equal, and so keeps its
  // preparation, field definitions and variables. After an unprepare the stored text is empty, and
  // a new query differs from it.
  if (prepareAnew || text != FCurrOpenStatement) UnprepareOpen();
  return text;
}

bool TVeluneSQL::BeginOpenPrepared() {
  if (FIsPreparedOpen && !Close()) return false;
  // Asked afterwards, since a close handler may unprepare.
  if (!FIsPreparedOpen) RaiseMisuse(ZEL_ERR_CURS_NOT_PREPARED);
  return true;
}

bool TVeluneSQL::Close() {
  // An unprepare may have left the flag set, since it calls `InternalClose` without reading it.
  // Cleared here, it can only speak of this close.
  FCloseFailed = false;
  InternalClose();
  return !std::exchange(FCloseFailed, false);
}

bool TVeluneSQL::OpenCursor(const win::AnsiString& sql, vcl::TOpenArray params, bool readOnly) {
  // The values are written before preparing and binding, because binding needs the variables'
  // types and lengths. Variables that are still bound skip the binding, and the first step that
  // fails keeps the later ones from running.
  InternalSetVariables(InternalCheckVarValues(params), FVariablesQuery);
  FBlobVariables.Clear();
  return (FIsPreparedOpen || InternalPrepareOpen(sql)) &&
         (FVariablesQuery.GetIsBound() || InternalBindOpenVariables(FBlobVariables)) &&
         InternalOpen(readOnly, FBlobVariables);
}

bool TVeluneSQL::FetchFirstRow() {
  // A cursor that only moves forward stands before its first row after an open, so the next row is
  // the first one.
  return InternalIsUniDirectional() ? InternalFetchNext() : InternalFetchFirst();
}

bool TVeluneSQL::EndOpen(bool succeeded) {
  // `OpenRead` and its like pass the result of the first fetch too, so an empty result fires no
  // `AfterOpen`, although the cursor is open.
  if (succeeded) vcl::Fire(AfterOpen, this);
  return succeeded;
}

bool TVeluneSQL::PrepareExecute(std::string_view sql) {
  const win::AnsiString text = StatementToOem(sql);
  // Unlike `Execute`, this prepares again even when the text is the same. The cursor side is left
  // alone, so a query may stay open meanwhile.
  UnprepareExecute();
  return InternalPrepareExecute(text);
}

void TVeluneSQL::UnprepareExecute() {
  if (FIsPreparedExecute) InternalUnprepareExecute();
  FVariablesExecIn.Clear();
  FVariablesExecOut.Clear();
}

bool TVeluneSQL::Execute(std::string_view sql, vcl::TOpenArray params) {
  const win::AnsiString text = StatementToOem(sql);
  // The same text keeps its preparation and its bound variables, so that a repeated statement only
  // has new values written.
  if (text != FCurrExecStatement) UnprepareExecute();
  return RunStatement(text, params);
}

bool TVeluneSQL::ExecutePrepared(vcl::TOpenArray params) {
  if (!FIsPreparedExecute) RaiseMisuse(ZEL_ERR_STMT_NOT_PREPARED);
  return RunStatement(FCurrExecStatement, params);
}

bool TVeluneSQL::RunStatement(const win::AnsiString& sql, vcl::TOpenArray params) {
  InternalSetVariables(InternalCheckVarValues(params), FVariablesExecIn);
  // Only the buffer is cleared, so that `GetOutVar` doesn't find outputs of an earlier run. The
  // definitions stay for a statement that remains prepared, and go in `UnprepareExecute`.
  FVariablesExecOut.ClearBuffer();
  FBlobVariables.Clear();
  return (FIsPreparedExecute || InternalPrepareExecute(sql)) &&
         (FVariablesExecIn.GetIsBound() || InternalBindExecVariables(FBlobVariables)) &&
         InternalExecute(FBlobVariables);
}

bool TVeluneSQL::InternalPrepareOpen(const win::AnsiString& sql) {
  // `BeginOpen` compares the next text with this one, so an override that doesn't call this method
  // would have each open prepare again.
  FCurrOpenStatement = sql;
  return FIsPreparedOpen = true;
}

void TVeluneSQL::InternalUnprepareOpen() {
  InternalFreeOpenBuffer();
  FFieldDefs.Clear();
  FCurrOpenStatement.clear();
  FIsPreparedOpen = false;
}

bool TVeluneSQL::InternalPrepareExecute(const win::AnsiString& sql) {
  FCurrExecStatement = sql;
  return FIsPreparedExecute = true;
}

void TVeluneSQL::InternalUnprepareExecute() {
  FCurrExecStatement.clear();
  FIsPreparedExecute = false;
}

void TVeluneSQL::InternalAllocOpenBuffer() {
  // New indicators are zero, which is not NULL, so the whole block is yet to be cleared.
  FPreparedFetchCount = FWrittenRows = FFetchCount;
  // Held as `std::size_t`, so that the products below are not computed as `int`. With 25 rows, a
  // record of 120 bytes and 8 bytes of indicators, the blocks take 3000 and 200 bytes.
  const std::size_t rows = FFetchCount;
  FBuffer = vcl::TBytes(rows * FRecordSize);
  FNullsBuffer = vcl::TBytes(rows * FNullsBufSize);
  FCurrBuffer = FOldBuffer = vcl::TBytes(FRecordSize);
  FCurrNullsBuffer = FOldNullsBuffer = vcl::TBytes(FNullsBufSize);
  FOldRowInBlock = -1;
}

void TVeluneSQL::InternalFreeOpenBuffer() {
  FBlobManager.Clear();
  for (auto* buffer :
       {&FBuffer, &FNullsBuffer, &FCurrBuffer, &FCurrNullsBuffer, &FOldBuffer, &FOldNullsBuffer})
    *buffer = vcl::TBytes();
  FPreparedFetchCount = FWrittenRows = FRecordSize = FNullsBufSize = 0;
  // With -1, `TakeOldRow` returns at once instead of copying from a block that no longer exists.
  FOldRowInBlock = -1;
}

void TVeluneSQL::InternalAddFieldDef(TVeluneFieldDefs& defs, std::string_view name,
                                     const TVeluneFieldAttributes& attributes) const {
  std::string unique(name);
  // Each try starts from `name` and not from the last one: with "ID" and "ID_1" taken, the next
  // "ID" becomes "ID_2", not "ID_1_2". The names are looked up in the result's columns, whichever
  // list `defs` is.
  for (int suffix = 1; FindField(unique); ++suffix) unique = vcl::Format("%s_%d", {name, suffix});
  defs.AddFieldDef(unique, attributes);
}

void TVeluneSQL::RaiseMisuse(std::string_view message) {
  RaiseLastError(ExceptionClass<EVeluneException>, message, 0);
}

}  // namespace kestrune
