/// Preparing the two sides as client statements, and releasing them.

#include "asa/AsaSqlOperation.h"
#include "core/Product.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

/// What every form of the prepare call takes as its kind.
constexpr std::int32_t kPrepareKind = 1;

}  // namespace

void TAsaSQL::PrepareStatement(esql::StatementNumber& statement, const win::AnsiString& sql) {
  TAsaStatementPool& pool = FAsaSession->GetStatementPool();
  const char* program = szVeluneLibraryShortAnsiName;
  esql::StatementNumber number = pool.Next();
  if (sql_lib_version >= 12)
    FClient->dbpp_prepare_describe_12.Holding(nullptr, program, &number, sql.c_str(), nullptr, nullptr,
                                              kPrepareKind, 0, 0);
  else if (sql_lib_version >= 7)
    FClient->dbpp_prepare_describe.Holding(nullptr, program, &number, sql.c_str(), nullptr, nullptr,
                                           kPrepareKind, 0);
  else
    FClient->dbpp_prepare.Holding(nullptr, program, &number, sql.c_str(), nullptr, kPrepareKind);
  Verify();
  pool.Use(number);
  statement = number;
}

void TAsaSQL::PrepareQuery(const win::AnsiString& sql) {
  PrepareStatement(stmt_open, sql);
  FCursorName = win::ToAnsi(vcl::Format("%s-%d", {szVeluneLibraryShortName, stmt_open}));
}

void TAsaSQL::InternalDropStatement(esql::StatementNumber& statement) {
  const esql::StatementNumber number = statement;
  FClient->dbpp_dropstmt.Quietly(nullptr, szVeluneLibraryShortAnsiName, &statement);
  // A number that the library may still be using stays taken.
  if (FClient->SqlCode() >= 0) FAsaSession->GetStatementPool().Drop(number);
  statement = 0;
}

bool TAsaSQL::InternalPrepare(const win::AnsiString& sql) {
  if (!InternalPrepareOpen(sql)) return false;
  Require(GetIsPreparedOpen() && FCurrOpenStatement == sql, ZEL_ERR_CURS_NOT_PREPARED);
  ReleaseExecute();
  stmt_exec = stmt_open;
  return TVeluneSQL::InternalPrepareExecute(sql);
}

bool TAsaSQL::InternalPrepareOpen(const win::AnsiString& sql) {
  InternalNeedLibrary();
  ReleaseQuery();  // An `AfterUnprepare` handler may have prepared another text.
  const auto prepare = [&] {
    PrepareQuery(sql);
    const TAsaDescriptor probe = FClient->AllocDescriptorNoInd(0);
    FClient->dbpp_describe.Holding(nullptr, szVeluneLibraryShortAnsiName, &stmt_open, probe.get(),
                                   esql::Describe::Probe);
    const int count = FClient->SqlCount();
    VerifySuccess();
    multi_result_set = count == 0 && sql_lib_version > 4;
    if (multi_result_set)
      FAsaSession->GetStatementPool().Clear();
    else if (probe->sqld > 0)
      InternalDescribePrepare();
    FClient->RaiseHeld();
  };
  const bool prepared = Run([&] {
    UndoOnFailure(prepare, [&] { ReleaseQuery(); });
    return TVeluneSQL::InternalPrepareOpen(sql);
  });
  if (prepared) vcl::Fire(AfterPrepare, this);
  return prepared;
}

bool TAsaSQL::InternalPrepareExecute(const win::AnsiString& sql) {
  InternalNeedLibrary();
  ReleaseExecute();
  const bool prepared = Run([&] {
    PrepareStatement(stmt_exec, sql);
    return TVeluneSQL::InternalPrepareExecute(sql);
  });
  if (prepared) vcl::Fire(AfterPrepare, this);
  return prepared;
}

void TAsaSQL::InternalUnprepareOpen() {
  if (ReleaseQuery()) FireReleaseEvent(AfterUnprepare);
}

void TAsaSQL::InternalUnprepareExecute() {
  if (ReleaseExecute()) FireReleaseEvent(AfterUnprepare);
}

/// Gives up whatever the cursor side holds, without events. True when that dropped a client statement.
bool TAsaSQL::ReleaseQuery() {
  // Open only when a handler opened it again after the close.
  if (GetOpened())
    if (const std::optional<TAsaResult> failedCommit = CloseCursor()) ReportReleaseFailure(*failedCommit);
  sqlda_open.reset();
  sqlda_openbind.reset();
  FVariablesQuery.SetIsBound(false);
  multi_result_set = false;
  TVeluneSQL::InternalUnprepareOpen();
  if (stmt_open == 0) return false;

  if (stmt_exec == stmt_open) {
    stmt_exec = 0;
    FVariablesExecIn.SetIsBound(false);
  }
  InternalDropStatement(stmt_open);
  return true;
}

/// The same for the execute side.
bool TAsaSQL::ReleaseExecute() {
  sqlda_execbind.reset();
  sqlda_execbindout.reset();
  FVariablesExecIn.SetIsBound(false);
  FVariablesExecOut.Clear();
  TVeluneSQL::InternalUnprepareExecute();
  // An open cursor keeps a shared statement, whose number is a part of its name.
  if (stmt_exec == stmt_open && GetOpened()) stmt_exec = 0;
  if (stmt_exec == 0) return false;

  if (stmt_open == stmt_exec) {
    stmt_open = 0;
    FVariablesQuery.SetIsBound(false);
  }
  InternalDropStatement(stmt_exec);
  return true;
}

}  // namespace kestrune
