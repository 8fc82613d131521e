/// Executing statements, and the commit that follows every change.

#include "asa/AsaSqlOperation.h"
#include "core/Product.h"
#include "platform/rtl/Text.h"

namespace kestrune {

bool TAsaSQL::InternalExecute(vcl::TStrings& blobVars) {
  return Run([&] {
    return RunChange(blobVars, [&] {
      if (sqlda_execbindout)
        for (const esql::Tsqlvar& output : sqlda_execbindout->Entries()) output.SetIndicator(0);
      FClient->dbpp_execute_into.Holding(nullptr, szVeluneLibraryShortAnsiName, &stmt_exec,
                                         sqlda_execbind.get(), sqlda_execbindout.get());
      SetRowsProcessed(FClient->SqlCount());
      // A failure ends the call and a warning is recorded here; a success is recorded after the commit.
      const int code = FClient->SqlCode();
      if (code != esql::Code::Ok) Verify();
      if (sqlda_execbindout) RequireWholeOutputs();
      return code;
    });
  });
}

/// The rest of an output that was cut can't be had. The call fails, and so is not committed by itself.
void TAsaSQL::RequireWholeOutputs() {
  for (const TVeluneFieldDef& def : FVariablesExecOut) {
    if (sqlda_execbindout->Entries()[def.GetFieldNo()].GetIndicator() <= 0) continue;
    if (AutoCommits()) FClient->dbpp_rollback.Holding(nullptr);
    throw TAsaFailure({.Code = kAsaOutputTooLong,
                       .Message = vcl::Format(ZELASA_ERR_OUTPUT_TOO_LONG, {def.GetName()}),
                       .State = kAsaTruncationState});
  }
}

bool TAsaSQL::ExecuteImmediate(std::string_view sql) {
  const win::AnsiString text = StatementToOem(sql);
  InternalNeedLibrary();
  return Run([&] {
    return RunChange(vcl::TStrings(), [&] {
      FClient->dbpp_execute_imm.Holding(text.c_str(), kExecuteImmediateMode);
      SetRowsProcessed(FClient->SqlCount());
      return Verify().Code;
    });
  });
}

void TAsaSQL::CommitChange() {
  FClient->dbpp_commit.Holding(nullptr);
  if (FClient->SqlCode() >= 0) return;
  TAsaResult result = FAsaSession->ReadResult();
  RollBackFailedCommit();
  throw TAsaFailure(std::move(result));
}

/// The communication area goes on showing the commit's failure.
void TAsaSQL::RollBackFailedCommit() {
  const esql::Tsqlca failed = FClient->Sqlca();
  FClient->dbpp_rollback.Quietly(nullptr);
  FClient->RestoreResult(failed);
}

}  // namespace kestrune
