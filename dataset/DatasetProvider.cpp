/// What a dataset does for a provider.

#include "dataset/Dataset.h"
#include "platform/rtl/Scope.h"

namespace kestrune {
namespace {

vcl::TParamType ProviderDirection(TVeluneParamType type) {
  switch (type) {
    case vptInput: return vcl::ptInput;
    case vptInputOutput: return vcl::ptInputOutput;
    case vptOutput: return vcl::ptOutput;
    case vptResult: return vcl::ptResult;
    default: return vcl::ptUnknown;
  }
}

/// A provider doesn't look at `LastError`: unless a failure raises, it takes lost changes for saved.
void CallRaising(TVeluneSession& session, void (TVeluneSession::*call)()) {
  // The setting is put back through the link, and only while the link still holds the session when
  // the call is over.
  vcl::TLink<TVeluneSession> link;
  link = &session;
  // `wanted` is read as the lambda is made, before the switch to true below, so a session that had
  // false gets false back, also when the call raises.
  const vcl::ScopeExit restore([&, wanted = session.GetWantExceptions()] {
    if (link) link->SetWantExceptions(wanted);
  });
  session.SetWantExceptions(true);
  (session.*call)();
}

}  // namespace

bool TVeluneDataset::PSInTransaction() const { return GetSession() && GetSession()->GetInTransaction(); }

void TVeluneDataset::PSStartTransaction() {
  // A failed start takes back only a flag that was set here; one that was set before stays.
  const bool wasSet = SetDBFlag(dbfProvider, true);
  try {
    CallRaising(*GetSession(), &TVeluneSession::StartTransaction);
  } catch (const std::exception&) {
    if (!wasSet) SetDBFlag(dbfProvider, false);
    throw;
  }
}

void TVeluneDataset::PSEndTransaction(bool commit) {
  const auto end = [this](bool keep) {
    if (GetSession()) CallRaising(*GetSession(), keep ? &TVeluneSession::Commit : &TVeluneSession::Rollback);
  };
  // What a failure leaves pending is undone, or a later disconnect would commit what was reported as lost.
  const auto undoTheRest = [&] {
    if (PSInTransaction()) end(false);
  };
  // The inner step rolls back a transaction still open after `end(commit)`, even when that raised;
  // the outer one then clears the flag, even when the rollback raises too.
  vcl::TryFinally([&] { vcl::TryFinally([&] { end(commit); }, undoTheRest); },
                  [this] { SetDBFlag(dbfProvider, false); });
}

vcl::TParams* TVeluneDataset::PSGetParams() {
  // The list belongs to the dataset and is built anew on each call, so changes to it reach
  // `FParams` only through `PSSetParams`.
  FPSParams.Clear();
  for (int i = 0; i < FParams.GetCount(); ++i) {
    const TVeluneParam& param = FParams.GetParam(i);
    FPSParams.CreateParam(vcl::ftUnknown, param.GetName(), ProviderDirection(param.GetParamType())).Value =
        param.GetAsVariant();
  }
  return &FPSParams;
}

void TVeluneDataset::PSSetParams(const vcl::TParams& params) {
  // An empty list leaves the parameters as they were, but the dataset closes all the same.
  if (params.GetCount() > 0) FParams.Assign(params);
  Close();
}

void TVeluneDataset::PSReset() {
  // Unlike `InternalRefresh`, which raises for `GetStillInProc`, this quietly leaves the rows
  // alone.
  if (!GetActive() || GetStillInProc()) return;
  CheckBrowseMode();
  RefreshCursor();
  // `RefreshCursor` moves only the cursor; the record buffers are filled again here.
  Resync();
}

bool TVeluneDataset::PSUpdateRecord(vcl::TUpdateKind kind, vcl::TDataSet& delta) {
  // Without a handler, or with one that leaves `action` alone, the answer is false.
  vcl::TUpdateAction action = vcl::uaFail;
  vcl::Fire(OnUpdateRecord, delta, kind, action);
  return action == vcl::uaApplied;
}

vcl::EUpdateError TVeluneDataset::PSGetUpdateException(const std::exception_ptr& error,
                                                       const vcl::EUpdateError* previous) const {
  // Rethrowing is how the type behind an `exception_ptr` is found; the narrower handler has to
  // come first to keep the error code.
  try {
    std::rethrow_exception(error);
  } catch (const EVeluneDatasetError& cause) {
    return {cause.what(), {}, cause.GetErrorCode(), previous ? previous->GetErrorCode() : 0, error};
  } catch (const std::exception&) {
    return TDataSet::PSGetUpdateException(error, previous);
  }
}

}  // namespace kestrune
