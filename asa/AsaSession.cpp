/// The session's class surface, and its hooks for the library and for transactions.

#include "asa/AsaSession.h"

#include <cstring>

#include "platform/rtl/Properties.h"

namespace kestrune {
namespace {

constexpr char kDefaultLibraryFile[] = "dblib7.dll";

}  // namespace

std::span<const std::string_view> EnumNames(TAsaServerType) {
  static constexpr std::string_view kNames[] = {"stClient", "stServer", "stWorkgroup"};
  return kNames;
}

std::span<const std::string_view> EnumNames(TAsaTransIsolation) {
  static constexpr std::string_view kNames[] = {"atUnchanged", "atReadUncommitted", "atReadCommitted",
                                                "atReapeatableRead", "atSerializable"};
  return kNames;
}

const vcl::TClass& TAsaSession::Class() {
  using T = TAsaSession;
  using vcl::Event;
  using vcl::Property;
  static const auto info = vcl::DescribeClass<TAsaSession, TVeluneSession>(
      "TAsaSession",
      {
          Property("AutoCommit", &T::GetAutoCommit, &T::SetAutoCommit, true),
          Property("ClientParams", &T::GetClientParams, &T::SetClientParams),
          Property("CommitOnDisconnect", &T::GetCommitOnDisconnect, &T::SetCommitOnDisconnect, true),
          Property("Connected", &T::GetConnected, &T::SetConnected),
          Property("ConnectOnLoading", &T::GetConnectOnLoading, &T::SetConnectOnLoading, true),
          Property("KeepConnection", &T::GetKeepConnection, &T::SetKeepConnection, true),
          Property("LibraryFile", &T::GetLibraryFile, &T::SetLibraryFile),
          Property("LibraryPath", &T::GetLibraryPath, &T::SetLibraryPath),
          Property("LoginDatabase", &T::GetLoginDatabase, &T::SetLoginDatabase),
          Property("LoginEngineName", &T::GetLoginEngineName, &T::SetLoginEngineName),
          Property("LoginPassword", &T::GetLoginPassword, &T::SetLoginPassword),
          Property("LoginUser", &T::GetLoginUser, &T::SetLoginUser),
          Property("OEMConvert", &T::GetOEMConvert, &T::SetOEMConvert),
          Property("ServerParams", &T::GetServerParams, &T::SetServerParams),
          Property("ServerType", &T::GetServerType, &T::SetServerType),
          Property("TransIsolation", &T::GetTransIsolation, &T::SetTransIsolation),
          Property("TrimBlanks", &T::GetTrimBlanks, &T::SetTrimBlanks),
          Property("WantExceptions", &T::GetWantExceptions, &T::SetWantExceptions),
          Property("WantRowCounts", &T::GetWantRowCounts, &T::SetWantRowCounts, true),
          Event("AfterConnect", &T::AfterConnect),
          Event("BeforeConnect", &T::BeforeConnect),
          Event("AfterDisconnect", &T::AfterDisconnect),
          Event("BeforeDisconnect", &T::BeforeDisconnect),
          Event("OnBackup", &T::OnBackup),
          Event("OnConnectionDropped", &T::OnConnectionDropped),
          Event("OnConnectionTerminated", &T::OnConnectionTerminated),
          Event("OnDebugMessage", &T::OnDebugMessage),
          Event("OnError", &T::OnError),
          Event("OnLocateServers", &T::OnLocateServers),
          Event("OnServerFinish", &T::OnServerFinish),
          Event("OnServerMessage", &T::OnServerMessage),
          Event("OnServerStart", &T::OnServerStart),
          Event("OnServerWait", &T::OnServerWait),
      });
  return info;
}

TAsaSession::TAsaSession() { SetLibraryFile(kDefaultLibraryFile); }

TAsaSession::~TAsaSession() { ShutDown(); }

void TAsaSession::SetServerType(TAsaServerType value) {
  if (value == FServerType) return;
  if (!IsReading()) Close();
  FServerType = value;
}

void TAsaSession::InternalLoadLibraryProcs() { FClient.Bind(GetLibraryHandle()); }

void TAsaSession::InternalInitLibrary() {
  if (!FClient.Init()) RaiseOwnError(ZEL_ERR_LIB_INIT_FAILED);
}

void TAsaSession::InternalFiniLibrary() { FClient.Fini(); }

void TAsaSession::InternalSetHandle(void* handle) {
  if (handle && std::strncmp(static_cast<const char*>(handle), kSqlcaId, std::strlen(kSqlcaId)) != 0)
    RaiseOwnError(ZEL_ERR_SESS_INVALID_HANDLE);
  FClient.UseSqlca(static_cast<esql::Tsqlca*>(handle));
}

void TAsaSession::InternalCommit(bool wantExceptions) { EndTransaction(FClient.dbpp_commit, wantExceptions); }

void TAsaSession::InternalRollback() {
  if (EndTransaction(FClient.dbpp_rollback, GetWantExceptions())) NoteRolledBack();
}

bool TAsaSession::EndTransaction(const TAsaEntry<decltype(esql::dbpp_commit)>& end, bool raise) {
  InternalNeedLibrary();
  end.Holding(nullptr);
  const bool ended = Check(raise);
  if (ended) FInTransaction = false;  // It is over, even when a handler's exception follows.
  FClient.RaiseHeld();
  return ended;
}

}  // namespace kestrune
