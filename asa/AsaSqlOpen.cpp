/// Opening the cursor, going on to a procedure's next result set, and closing.

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "asa/AsaSqlOperation.h"
#include "core/Product.h"

namespace kestrune {
namespace {

std::uint16_t OptionsOf(TAsaCursorType type) {
  switch (type) {
    case actFixedScroll: return esql::CursorOption::FixedScroll;
    case actInsensitive: return esql::CursorOption::Insensitive;
    case actNoScroll: return esql::CursorOption::NoScroll;
    case actUnique: return esql::CursorOption::Unique;
    default: return 0;
  }
}

}  // namespace

bool TAsaSQL::InternalOpen(bool readOnly, vcl::TStrings& blobVars) {
  // A copy, since a `BeforeOpen` handler that executes a statement empties the list. Most opens have none.
  std::vector<std::string> variables;
  if (!blobVars.GetLines().empty()) variables = blobVars.GetLines();
  UndoOnFailure(
      [&] {
        vcl::Fire(BeforeOpen, this);
        Require(FVariablesQuery.GetIsBound(), ZEL_ERR_CURS_NOT_PREPARED);
      },
      [&] {
        if (GetSessionObject() == FAsaSession && FAsaSession->GetConnected())
          InternalDropBlobVariables(variables);
      });

  return Run([&] {
    const TOutcome opened = OpenClientCursor(readOnly, variables);
    // From here on the cursor counts as open whatever happens, so that `Close` closes it.
    TVeluneSQL::InternalOpen(readOnly, blobVars);
    StartResult(opened.Count);
    ignore_blanks = FAsaSession->GetTrimBlanks();
    FFirstFetchOp = true;
    // Blobs are read from, and changes go to, the row on which the server stands.
    FFetchCount = readOnly && !FFieldDefs.AnyBlob() ? std::max(FPreparedFetchCount, 1) : 1;
    if (multi_result_set || FCursorType == actUnique) {
      if (opened.Code == esql::Code::NoResultSet) {
        FClient->RaiseHeld();
        RaiseLastError(ExceptionClass<EAsaException>, ZEL_ERR_CURS_NOT_QUERY, 0);
      }
      InternalDescribeOpen(readOnly);
    }
    FStillInProc = multi_result_set;
    return true;
  });
}

/// Drops the server variables in any case, and leaves no cursor behind when it fails.
TAsaSQL::TOutcome TAsaSQL::OpenClientCursor(bool readOnly, std::span<const std::string> blobVars) {
  const bool isolated = FTransIsolation != atUnchanged;
  const int level = isolated ? FTransIsolation - atReadUncommitted : 0;
  const std::uint16_t options = (readOnly ? esql::CursorOption::ReadOnly : esql::CursorOption::Updatable) |
                                OptionsOf(FCursorType) | (isolated ? esql::CursorOption::Isolation : 0);
  const char* cursor = FCursorName.c_str();
  const char* program = szVeluneLibraryShortAnsiName;

  TOutcome opened{};
  UndoOnFailure(
      [&] {
        FClient->dbpp_declare.Holding(cursor, nullptr, program, &stmt_open, options);
        Verify();
        FClient->dbpp_open.Holding(cursor, nullptr, program, &stmt_open, sqlda_openbind.get(), 0, level,
                                   options);
        opened = Verify();
      },
      [&] { InternalDropBlobVariables(blobVars); });
  UndoOnFailure([&] { InternalDropBlobVariables(blobVars); }, [&] { FClient->dbpp_close.Quietly(cursor); });
  return opened;
}

void TAsaSQL::InternalClose() {
  if (BeforeClose && GetOpened() && !FInBeforeClose) {
    const vcl::ScopedValue firing(FInBeforeClose, true);
    FireReleaseEvent(BeforeClose);
  }
  if (!GetOpened()) return TVeluneSQL::InternalClose();
  const std::optional<TAsaResult> failedCommit = CloseCursor();
  FireReleaseEvent(AfterClose);
  // What the cursor changed is lost, as when an execution's commit fails.
  if (failedCommit) {
    NoteFailedClose();
    if (IsUnpreparing() || IsDestroying())
      ReportReleaseFailure(*failedCommit);
    else
      Fail(*failedCommit);
  }
}

/// Closes the client cursor, and answers the error of a commit that failed and was rolled back. None is heard
/// of when the connection is lost, which the next call reports, nor while the session itself is going.
std::optional<TAsaResult> TAsaSQL::CloseCursor() {
  FClient->dbpp_close.Quietly(FCursorName.c_str());
  std::optional<TAsaResult> failedCommit;
  if (AutoCommits()) {
    FClient->dbpp_commit.Quietly(nullptr);
    if (const int code = FClient->SqlCode(); code < 0) {
      if (!FAsaSession->IsDestroying() && !IsConnectionLost(code)) failedCommit = FAsaSession->ReadResult();
      RollBackFailedCommit();
    }
  }
  FStillInProc = false;
  FRowAccepted = FRowAppended = false;
  TVeluneSQL::InternalClose();
  return failedCommit;
}

/// A release goes on whatever failed: the session hears of the failure, which nothing raises.
void TAsaSQL::ReportReleaseFailure(const TAsaResult& result) { FAsaSession->Report(result, false); }

bool TAsaSQL::GetResumable() const { return multi_result_set && sql_lib_version > 5; }

bool TAsaSQL::Resume() {
  Require(GetOpened(), ZEL_ERR_CURS_NOT_OPENED);
  return Run([&] {
    const bool wasInProc = std::exchange(FStillInProc, false);
    FClient->dbpp_resume.Holding(FCursorName.c_str());
    const TOutcome resumed = Verify();
    FRowCount = std::abs(resumed.Count);
    if (resumed.Code == esql::Code::NoResultSet) return false;
    FStillInProc = wasInProc;
    StartResult(resumed.Count);
    InternalDescribeOpen(FReadOnly);
    return FetchFollowing();
  });
}

}  // namespace kestrune
