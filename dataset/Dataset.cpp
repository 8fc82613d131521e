/// A dataset's life cycle: holding the session, preparing, opening and closing.

#include "dataset/Dataset.h"

#include <algorithm>

#include "dataset/SqlText.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Scope.h"

namespace kestrune {
namespace {

constexpr std::size_t kShortestStatement = 2;

bool IsLaidOutAlike(const TVeluneFieldDef& a, const TVeluneFieldDef& b) {
  return a.GetDataType() == b.GetDataType() && a.GetSize() == b.GetSize();
}

}  // namespace

const vcl::TClass& TVeluneDataset::Class() {
  static const auto info = vcl::DescribeClass<TVeluneDataset, vcl::TDataSet>(
      "TVeluneDataset", {vcl::Event("OnUpdateRecord", &TVeluneDataset::OnUpdateRecord)});
  return info;
}

TVeluneDataset::TVeluneDataset() {
  FSQL.OnChange = [this](vcl::TObject*) { QueryChanged(); };
}

void TVeluneDataset::SetUp() {
  FVeluneSQL = CreateVeluneSQL();
  FVeluneSQL->AfterClose = [this](vcl::TObject*) { FDoAfterClose(); };
  FVeluneSQL->AfterUnprepare = [this](vcl::TObject*) { FDoAfterUnPrepare(); };
}

void TVeluneDataset::ShutDown() noexcept {
  Destroying();
  try {
    vcl::TryFinally([this] { Disconnect(); }, [this] { ReleaseSession(); });
  } catch (const std::exception&) {
    InternalHandleException();
  }
}

void TVeluneDataset::Check(bool succeeded) const {
  if (!succeeded) VeluneCheckError(FVeluneSQL->GetLastError(), FVeluneSQL->GetLastErrorCode());
}

void TVeluneDataset::CheckUnPrepared() const {
  if (FPrepared) vcl::DatabaseError(SZelDataSetPrepared, this);
}

void TVeluneDataset::SetSession(TVeluneSession* session) {
  if (session == GetSession()) return;
  CheckUnPrepared();
  ReleaseSession();  // A failed `Prepare` still holds it.
  FVeluneSQL->SetSession(session);
  DataEvent(vcl::dePropertyChange);
}

std::unique_ptr<TVeluneSQL> TVeluneDataset::CreateSecondSQL() {
  std::unique_ptr<TVeluneSQL> sql = CreateVeluneSQL();
  sql->SetSession(GetSession());
  return sql;
}

bool TVeluneDataset::SetDBFlag(TDBFlag flag, bool value) {
  const bool wasSet = FDBFlags.Contains(flag);
  if (!value) {
    if (FDBFlags == vcl::Set{flag}) ReleaseSession();
    FDBFlags.Exclude(flag);
    return wasSet;
  }

  TVeluneSession* session = GetSession();
  if (!session) throw EVeluneException(ZEL_ERR_SESS_NIL);
  if (FDBFlags.IsEmpty() || !session->GetConnected()) {
    // A flag that outlived the connection has lost its hold on the session.
    if (!FDBFlags.IsEmpty()) session->CloseSession(this);
    session->OpenSession(this);
  }
  FDBFlags.Include(flag);
  return wasSet;
}

/// Clears every flag.
void TVeluneDataset::ReleaseSession() {
  if (std::exchange(FDBFlags, {}).IsEmpty()) return;
  FreeStatement();
  if (TVeluneSession* session = GetSession()) session->CloseSession(this);
}

void TVeluneDataset::Prepare() {
  SetDBFlag(dbfPrepared, true);
  SetStatementPrepared(true);
}

void TVeluneDataset::UnPrepare() {
  SetStatementPrepared(false);
  SetDBFlag(dbfPrepared, false);
}

void TVeluneDataset::Disconnect() {
  // A close that fails has closed all the same, and must not leave the old text prepared.
  vcl::TryFinally([this] { Close(); }, [this] { UnPrepare(); });
}

void TVeluneDataset::SetStatementPrepared(bool prepared) {
  CheckInactive();
  if (prepared == FPrepared) return;
  if (!prepared) return FreeStatement();

  FParams.GetCount() == 0 ? CreateParamDesc() : SetServerParams();
  if (!FQueryMode) {
    if (FText.size() < kShortestStatement) vcl::DatabaseError(SZelEmptySQLStatement, this);
    PrepareSQL(FText);
  }
  FPrepared = true;
}

void TVeluneDataset::PrepareSQL(std::string_view text) { Check(FVeluneSQL->Prepare(TrimSQL(text))); }

void TVeluneDataset::FreeStatement() {
  FPrepared = false;
  const vcl::ScopedValue unheard(FVeluneSQL->AfterUnprepare, nullptr);
  FVeluneSQL->Unprepare();
}

void TVeluneDataset::CreateCursor(bool isQuery) {
  if (FSQL.GetCount() == 0) vcl::DatabaseError(SZelEmptySQLStatement, this);
  SetStatementPrepared(true);
  SetParamsFromCursor();
  GetCursor(isQuery);
}

void TVeluneDataset::GetCursor(bool isQuery) {
  const vcl::Variant values = GetParamValues();
  const std::span<const vcl::Variant> params(&values, 1);
  Check(isQuery ? FVeluneSQL->OpenPrepared(params, !GetCanModify()) : FVeluneSQL->ExecutePrepared(params));
}

void TVeluneDataset::OpenCursor(bool infoQuery) {
  if (!std::exchange(FResumeMode, false)) {
    SetDBFlag(dbfOpened, true);
    FIsResumed = false;
    CreateHandle();
  }
  TDataSet::OpenCursor(infoQuery);
}

void TVeluneDataset::InternalOpen() {
  FColumns.assign(FVeluneSQL->GetFieldDefs().begin(), FVeluneSQL->GetFieldDefs().end());
  GetFieldDefs().SetUpdated(false);
  GetFieldDefs().Update();
  if (GetDefaultFields()) CreateFields();
  BindFields(true);
  SetBookmarkSize(sizeof(TVeluneBookmark));
  InternalFirst();
  UpdateKeyFields();
  FIndexFields.Update(TrimSQL(FText));
}

void TVeluneDataset::InternalClose() {
  FOldRecBuf.reset();
  FPostFailed = false;
  FIndexBuffer.reset();
  FSeenSorted.clear();
  FIndexFields.Clear();
  FKeyFields.clear();
  BindFields(false);
  if (GetDefaultFields()) DestroyFields();
}

void TVeluneDataset::CloseCursor() {
  TDataSet::CloseCursor();
  if (FResumeMode) return;
  vcl::TryFinally([this] { CloseStatementCursor(); }, [this] { SetDBFlag(dbfOpened, false); });
}

/// Raises when the commit that follows the close fails, since what the cursor changed is then lost. Only a
/// dataset that is being destroyed goes on without a word.
void TVeluneDataset::CloseStatementCursor() {
  if (!CloseStatement() && !IsDestroying()) Check(false);
}

/// The statement reports a failure of the close in any case.
bool TVeluneDataset::CloseStatement() {
  const vcl::ScopedValue unheard(FVeluneSQL->AfterClose, nullptr);
  return FVeluneSQL->Close();
}

/// Runs the query again under the open dataset, with the parameters' present values.
void TVeluneDataset::ReopenCursor() {
  CursorPosChanged();
  ++FExecution;
  FSeenSorted.clear();
  FFetchedRow = kNoRow;
  FOldRecBuf.reset();
  FPostFailed = false;
  CloseStatementCursor();
  GetCursor(true);
  if (!std::ranges::equal(FColumns, FVeluneSQL->GetFieldDefs(), IsLaidOutAlike))
    vcl::DatabaseError(SZelColumnsChanged, this);
}

/// After a failure that left the cursor in no state to go on from: closes it, and the dataset with it. That
/// failure is the one that goes on, though the statement reports a failure of the close as well.
void TVeluneDataset::DropCursor() {
  FResumeMode = false;
  CloseStatement();
  CloseIfCursorGone();
  if (!GetActive()) SetDBFlag(dbfOpened, false);
}

void TVeluneDataset::Resume() {
  if (!GetStillInProc()) vcl::DatabaseError(SZelStoredProcCompleted, this);
  CheckBrowseMode();
  bool resumed = false;
  vcl::TWatch(FLifetime).TryFinally(
      [&] {
        CallCursor(&TVeluneSQL::Resume);
        if (GetStillInProc()) {
          FIsResumed = FResumeMode = true;
          Close();
          Open();
        } else {
          Disconnect();
        }
        resumed = true;
      },
      [&] {
        if (!resumed) DropCursor();
      });
}

// The statement's events, when it is closed or unprepared from outside. A lost connection does both, from
// inside the call that found it lost.

void TVeluneDataset::FDoAfterClose() {
  DataEvent(vcl::dePropertyChange);
  CloseIfCursorGone();
}

void TVeluneDataset::FDoAfterUnPrepare() {
  FreeStatement();
  SetDBFlag(dbfPrepared, false);
  CloseIfCursorGone();
}

}  // namespace kestrune
