/// Starting an engine, connecting and disconnecting.

#include <algorithm>
#include <array>

#include "asa/AsaSession.h"
#include "asa/ConnectionStrings.h"
#include "core/Util.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"
#include "platform/windows/CurrentDirectory.h"
#include "platform/windows/NamedMutex.h"

namespace kestrune {
namespace {

namespace Code = esql::Code;

constexpr char kWorkgroupMutex[] = "ASA_CONNECTION_TIMING_MUTEX";
constexpr std::chrono::seconds kWorkgroupWait(10);
constexpr std::string_view kUtilityDatabase = "UTILITY_DB";

/// A workgroup connect that ends with one of these has found nothing running.
constexpr std::array kNotRunning = {Code::EngineNotFound, Code::DatabaseNotFound, Code::CannotStartDatabase,
                                    Code::DatabaseNameInUse, Code::InvalidStart};
/// A database start that ends with one of these is left for the connect to judge.
constexpr std::array kPassableStart = {Code::DatabaseNameInUse, Code::DatabaseNotFound, Code::EngineNotFound,
                                       Code::DatabaseFileInUse};

bool IsAmong(const auto& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

void TAsaSession::InternalOpenDatabase(void*& handle) {
  // A handler's exception must leave neither a connection unknown to the session nor one without its options.
  FClient.Uninterrupted([&] {
    Connect();
    vcl::ScopeExit disconnect([this] { Disconnect(); });
    FCallbacks.RegisterRest();
    disconnect.Dismiss();
    handle = &FClient.Sqlca();
    SetUpConnection();
  });
}

void TAsaSession::Connect() {
  const TAsaConnectionStrings strings(*this);
  win::CurrentDirectoryScope directory;
  if (!GetLibraryLocation().empty() && directory.Change(GetLibraryLocation()))
    RaiseOwnError(vcl::Format("%s (%s)", {ZEL_ERR_LIB_PATH_NOT_FOUND, GetLibraryLocation()}));

  FCallbacks.RegisterDebug();
  vcl::ScopeExit unregister([this] { FCallbacks.UnregisterDebug(); });
  switch (FServerType) {
    case stClient: ConnectAsClient(strings); break;
    case stServer: ConnectAsServer(strings); break;
    case stWorkgroup: ConnectInWorkgroup(strings); break;
  }
  unregister.Dismiss();
}

void TAsaSession::ConnectAsClient(const TAsaConnectionStrings& strings) {
  FClient.db_string_connect(strings.GetConnectDatabaseParams().c_str());
  CheckClientConnect(strings);
}

void TAsaSession::ConnectAsServer(const TAsaConnectionStrings& strings) {
  bool started = false;
  try {
    StartDatabaseEngine(strings, started);
    FClient.db_string_connect(strings.GetConnectDatabaseParams().c_str());
    Check(true);
  } catch (...) {
    if (started) FClient.db_stop_engine.Quietly(strings.GetEngineParam().c_str());
    throw;
  }
}

void TAsaSession::ConnectInWorkgroup(const TAsaConnectionStrings& strings) {
  win::NamedMutex mutex(kWorkgroupMutex);
  mutex.Wait(kWorkgroupWait);  // Rather unserialised than not at all.
  FClient.db_string_connect(strings.GetConnectDatabaseParams().c_str());
  if (IsAmong(kNotRunning, FClient.SqlCode()))
    ConnectAsServer(strings);
  else
    CheckClientConnect(strings);
}

void TAsaSession::CheckClientConnect(const TAsaConnectionStrings& strings) {
  if (FClient.GetVersion() <= 5 && FClient.SqlCode() == Code::InvalidLogin) {
    FClient.db_stop_engine(strings.GetEngineParam().c_str());
    FClient.Sqlca().sqlcode = Code::InvalidLogin;
  }
  Check(true);
}

void TAsaSession::StartDatabaseEngine(const TAsaConnectionStrings& strings, bool& started) {
  const bool withDatabase = FClient.GetVersion() > 5;
  FClient.db_start_engine(strings.GetStartEngineParams(withDatabase).c_str());
  started = FClient.SqlCode() == Code::Ok;
  if (FClient.SqlCode() != Code::EngineAlreadyRunning) {
    Check(true);
    if (withDatabase) return;
  }
  FClient.db_start_database(strings.GetStartDatabaseParams().c_str());
  if (!IsAmong(kPassableStart, FClient.SqlCode())) Check(true);
}

void TAsaSession::SetUpConnection() {
  const int version = FClient.GetVersion();
  std::string text;
  const auto ask = [&](TAsaConnectionInfo info) {
    return version > 5 && GetConnected() && GetConnectionInfo(info, text);
  };

  sql_eng_version = version;
  if (ask(ciEngineVersion))
    sql_eng_version = static_cast<int>(vcl::TryStrToInt64(ZelExtractField(text, ".", 1)).value_or(version));

  if (!(ask(ciDatabaseName) && win::SameText(text, kUtilityDatabase))) {
    // Without `WantExceptions`, the calls after it would cover up a setting that was refused.
    TError refused;
    const auto note = [&] {
      if (refused.Code >= 0) refused = FLastError;
    };
    if (version >= kFirstUnicodeVersion && GetConnected()) ActivateUnicode();
    note();
    SetTransIsolation(FTransIsolation);
    note();
    SetWantRowCounts(FWantRowCounts);
    note();
    SetAnsiUpdateConstraints("OFF");
    if (refused.Code < 0 && GetConnected()) FLastError = refused;
  }
  // Lost on the way: a connect that fails raises, whatever `WantExceptions` says.
  if (!GetConnected()) RaiseRecordedError();
}

void TAsaSession::InternalCloseDatabase() {
  FStatementPool.Clear();
  if (GetCommitOnDisconnect()) {
    FClient.dbpp_commit.Quietly(nullptr);
    const bool mayLoseChanges = FInTransaction || !GetAutoCommit();
    if (mayLoseChanges && FClient.SqlCode() < 0) Record(ReadResult());
  }
  Disconnect();
}

void TAsaSession::Disconnect() noexcept {
  FClient.db_string_disconnect.Quietly(nullptr);
  FCallbacks.UnregisterAll();
}

}  // namespace kestrune
