#include "core/Session.h"

#include <algorithm>

#include "core/Sql.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Scope.h"

namespace kestrune {

const vcl::TClass& TVeluneSession::Class() {
  static const auto info = vcl::DescribeClass<TVeluneSession, vcl::TComponent>("TVeluneSession");
  return info;
}

TVeluneSession::~TVeluneSession() {
  Destroying();
  while (!FQueries.empty()) RemoveQuery(*FQueries.back());
}

void TVeluneSession::ShutDown() noexcept {
  Destroying();
  try {
    ForEachQuery(&TVeluneSQL::UnprepareRegardless);
    Close();
    InternalFreeLibrary();
  } catch (const std::exception&) {
    ZelApplicationHandleException(this);
  }
}

void TVeluneSession::Open() {
  if (GetConnected()) return;
  vcl::Fire(BeforeConnect, this);
  InternalNeedLibrary();
  InternalSetHandle(nullptr);
  FInTransaction = false;
  InternalOpenDatabase(FHandle);
  vcl::Fire(AfterConnect, this);
}

void TVeluneSession::Close() {
  // Closing the statements makes datasets let go of the session, and the last of them calls Close again.
  if (!GetConnected() || FClosing) return;
  {
    const vcl::ScopedValue closing(FClosing, true);
    InternalCloseQueries();
    if (BeforeDisconnect && !IsDestroying()) {
      vcl::Fire(BeforeDisconnect, this);
      InternalCloseQueries();
    }
    // What a handler has prepared meanwhile would name another statement on the next connection.
    ForEachQuery(&TVeluneSQL::UnprepareSilently);
    if (std::exchange(FAcquiredHandle, false))
      InternalSetHandle(nullptr);
    else
      InternalCloseDatabase();
    FInTransaction = false;
    FHandle = nullptr;
    FRefCount = 0;
  }
  if (!IsDestroying()) vcl::Fire(AfterDisconnect, this);
}

bool TVeluneSession::CloseLostConnection() {
  if (!GetConnected() || FClosing) return false;
  try {
    Close();
  } catch (const std::exception&) {
    ZelApplicationHandleException(this);
    const vcl::ScopedValue muted(BeforeDisconnect, nullptr);
    ForEachQuery(&TVeluneSQL::UnprepareRegardless);
    Close();
  }
  return true;
}

void TVeluneSession::SetConnected(bool connected) {
  if (IsReading())
    FStreamedConnected = connected;
  else if (connected)
    Open();
  else
    Close();
}

void TVeluneSession::SetHandle(void* handle) {
  Close();
  if (!handle) return InternalSetHandle(nullptr);
  InternalNeedLibrary();
  vcl::Fire(BeforeConnect, this);
  InternalSetHandle(handle);
  FHandle = handle;
  FAcquiredHandle = true;
  vcl::Fire(AfterConnect, this);
}

void TVeluneSession::Loaded() {
  TComponent::Loaded();
  if (!std::exchange(FStreamedConnected, false) || !(FConnectOnLoading || IsDesigning())) return;
  try {
    Open();
  } catch (const std::exception&) {
    if (!IsDesigning()) throw;
    ZelApplicationHandleException(this);
  }
}

void TVeluneSession::OpenSession(vcl::TComponent* dataSet) {
  Open();
  ++FRefCount;
  if (dataSet) FDataSets.emplace_back() = dataSet;
}

void TVeluneSession::CloseSession(vcl::TComponent* dataSet) {
  const auto entry = std::ranges::find(FDataSets, dataSet, &vcl::TLink<vcl::TComponent>::Get);
  if (entry != FDataSets.end()) FDataSets.erase(entry);
  if (FRefCount > 0) --FRefCount;
  if (FRefCount == 0 && !FKeepConnection) Close();
}

vcl::TComponent* TVeluneSession::GetDataSet(int index) const {
  vcl::CheckListIndex(index, GetDataSetCount());
  return std::next(FDataSets.begin(), index)->Get();
}

void TVeluneSession::SetKeepConnection(bool value) {
  if (std::exchange(FKeepConnection, value) && !value && FRefCount == 0) Close();
}

TVeluneSQL* TVeluneSession::GetQuery(int index) const {
  return index >= 0 && index < QueryCount() ? FQueries[index] : nullptr;
}

void TVeluneSession::AddQuery(TVeluneSQL& sql) {
  FQueries.push_back(&sql);
  sql.FSession = this;
}

void TVeluneSession::RemoveQuery(TVeluneSQL& sql) {
  if (!IsDestroying()) sql.Unprepare();
  sql.InternalInvalidateLibrary();
  sql.FSession = nullptr;
  std::erase(FQueries, &sql);
}

/// The action may fire events, whose handlers attach, detach and free statements.
void TVeluneSession::ForEachQuery(void (TVeluneSQL::*action)()) {
  for (TVeluneSQL* sql : std::vector(FQueries))
    if (std::ranges::find(FQueries, sql) != FQueries.end()) (sql->*action)();
}

void TVeluneSession::NoteRolledBack() { ForEachQuery(&TVeluneSQL::InternalRolledBack); }

void TVeluneSession::InternalCloseQueries() { ForEachQuery(&TVeluneSQL::Unprepare); }

void TVeluneSession::InternalInvalidateQueries() { ForEachQuery(&TVeluneSQL::InternalInvalidateLibrary); }

void TVeluneSession::StartTransaction() {
  if (FInTransaction) RaiseLastError(ExceptionClass<EVeluneException>, ZEL_ERR_SESS_TRANS_ACTIVE, 0);
  // The connect that follows would end the transaction unnoticed, and each change would commit by itself.
  InternalCommit(FWantExceptions || !GetConnected());
  FInTransaction = true;
}

void TVeluneSession::Commit() {
  InternalCommit(FWantExceptions);
  FInTransaction = false;
}

void TVeluneSession::Rollback() {
  InternalRollback();
  FInTransaction = false;
}

void TVeluneSession::CheckPushError() {
  Check(false);
  FSavedLastError = FLastError;
}

void TVeluneSession::RaiseLastError(EVeluneExceptionClass exceptionClass, std::string_view message,
                                    int errorCode) {
  FLastError = {std::string(message), errorCode};
  std::rethrow_exception(exceptionClass(FLastError.Text, errorCode));
}

void TVeluneSession::TranslateChar(std::span<char> text, bool toOem) const {
  if (FOEMConvert) toOem ? win::CharToOem(text) : win::OemToChar(text);
}

}  // namespace kestrune
