#pragma once

#include <string>
#include <string_view>

#include "asa/Callbacks.h"
#include "asa/Client.h"
#include "asa/Errors.h"
#include "asa/StatementPool.h"
#include "asa/Types.h"
#include "core/Session.h"
#include "platform/windows/CodePage.h"

namespace kestrune {

class TAsaConnectionStrings;

/// A connection to a SQL Anywhere database through its Embedded-SQL client library.
///
/// `Stop` and `IsWorking` may be called from another thread once the library is loaded. A call that finds the
/// connection lost closes the session, which unprepares its statements, and fires `OnConnectionTerminated`.
/// A disconnect doesn't raise: when its commit fails while changes may be pending, or the commit of a
/// statement's cursor that it closes fails, `LastError` says so.
///
/// A text that an option or a service passes to the library may hold neither a zero character, which would
/// end it early, nor one that Windows-1252 lacks, which would become "?": that is misuse, refused with code 0
/// before the library is called.
class TAsaSession : public TVeluneSession {
 public:
  TAsaSession();
  ~TAsaSession() override;

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  // Where to connect. A ";" in the engine name or in one of the base's login settings is refused when the
  // value is used, and so is a zero character or one that Windows-1252 lacks in any of these. A relative
  // `LoginDatabase` is resolved in the library's folder.

  /// When blank, the engine is named after the database file.
  const std::string& GetLoginEngineName() const { return FLoginEngineName; }
  void SetLoginEngineName(std::string_view value) { FLoginEngineName = value; }
  /// When blank, so is the database. For the driver's connect strings; forms don't store it.
  const std::string& GetDatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(std::string_view value) { FDatabaseName = value; }
  /// Further connection parameters, as free text.
  const std::string& GetClientParams() const { return FClientParams; }
  void SetClientParams(std::string_view value) { FClientParams = value; }
  /// Parameters for starting the engine, as free text.
  const std::string& GetServerParams() const { return FServerParams; }
  void SetServerParams(std::string_view value) { FServerParams = value; }
  TAsaServerType GetServerType() const { return FServerType; }
  /// Another type disconnects.
  void SetServerType(TAsaServerType value);

  // Options. The first two are applied at each connect, and at once when they are set on a live connection.

  TAsaTransIsolation GetTransIsolation() const { return FTransIsolation; }
  void SetTransIsolation(TAsaTransIsolation value);
  bool GetWantRowCounts() const { return FWantRowCounts; }
  void SetWantRowCounts(bool value);
  /// Whether cursors opened from now on take the trailing blanks off fetched text.
  bool GetTrimBlanks() const { return FTrimBlanks; }
  void SetTrimBlanks(bool value) { FTrimBlanks = value; }

  /// Reads some 30 characters of the value at most.
  bool GetOption(std::string_view option, std::string& value);
  /// For this connection only. A value of 32767 bytes or more fails, as the library's errors do.
  bool SetOption(std::string_view option, std::string_view value);

  // Information.

  /// Doesn't raise the library's error, whatever `WantExceptions` says.
  bool GetConnectionInfo(TAsaConnectionInfo info, std::string& value);
  /// The connected engine's version text, not the client library's; empty when there is none.
  std::string GetLibraryVersion() override;
  /// The engine's major version, as found at the last connect.
  int GetEngineVersion() const { return sql_eng_version; }
  /// Leaves `value` alone when it answers false.
  bool GetProperty(TAsaPropertyType type, std::string& value);
  bool NeedQuotes(std::string_view identifier);
  /// The identifier as SQL text must write it: as it is when it is a plain one and no keyword, else in double
  /// quotes.
  std::string QuoteIdentifier(std::string_view identifier);

  // Services. One that the library lacks answers false.

  bool IsWorking();
  /// Asks for the request in progress, if any, to be cancelled. The outcome is that request's to report, so
  /// this leaves `LastError` alone and answers true.
  bool Stop() override;
  /// Whether the server that the connection parameters name answers.
  bool Ping(std::string_view params) override;
  /// Fires `OnLocateServers` for each server found.
  bool LocateServers();
  /// Tells the library that the system time has changed.
  bool TimeChange();
  /// Start and stop `LoginDatabase` on a running engine, through a connection of their own when parameters
  /// for one are given. They are refused while the session is connected.
  bool StartDatabase(std::string_view utilityConnParams = {});
  bool StopDatabase(std::string_view utilityConnParams = {});

  /// Copies the connected database into a folder, replacing files of the same names unless they are in use.
  /// The first failure ends it, and the server's log is deleted only when every copy is safely on disk.
  bool Backup(std::string_view filePath, TBackupType backupType);

  // Errors. When these raise, a handler's exception that the client still holds takes the error's place.

  /// Final, so that a statement's check after each call it makes goes straight here, and in line there, as
  /// most calls succeed.
  bool Check(bool raise) final {
    if (!FClient.Succeeded()) [[unlikely]]
      return ReportFailure(raise);
    ++FCheckCount;
    FLastError.Code = FClient.SqlCode();
    FLastError.Text.clear();
    return true;
  }
  bool CheckPopError(bool raise) override;

  // For the statements.

  /// The two halves of `Check` for an error or a warning, so that clean-up calls can come between them.
  TAsaResult ReadResult();
  void Report(const TAsaResult& result, bool raise);

  /// Its entry points work while the library is loaded.
  TAsaClient& GetClient() { return FClient; }
  TAsaStatementPool& GetStatementPool() { return FStatementPool; }

  TBackupEvent OnBackup;

  // These run inside a call of the client library, and a handler's exception is raised when that call has
  // returned. But for the first, they fire only when they had a handler at the time of connecting. The
  // library is still at work on the statements' buffers, so a handler may call `Stop` but must not use a
  // statement or close the session; `OnConnectionDropped` alone may close it.

  TLocateServersEvent OnLocateServers;
  vcl::TNotifyEvent OnServerStart;   ///< Before each request.
  vcl::TNotifyEvent OnServerFinish;  ///< After each request.
  TServerWaitEvent OnServerWait;     ///< Now and then while a request lasts.
  TServerMessageEvent OnServerMessage;
  vcl::TNotifyEvent OnConnectionDropped;
  TDebugMessageEvent OnDebugMessage;  ///< For each line of the library's debug output.

 protected:
  void InternalLoadLibraryProcs() override;
  void InternalInitLibrary() override;
  void InternalFiniLibrary() override;
  void InternalOpenDatabase(void*& handle) override;
  void InternalCloseDatabase() override;
  void InternalSetHandle(void* handle) override;
  void InternalCommit(bool wantExceptions) override;
  void InternalRollback() override;

 private:
  void Connect();
  void ConnectAsClient(const TAsaConnectionStrings& strings);
  void ConnectAsServer(const TAsaConnectionStrings& strings);
  void ConnectInWorkgroup(const TAsaConnectionStrings& strings);
  void CheckClientConnect(const TAsaConnectionStrings& strings);
  void StartDatabaseEngine(const TAsaConnectionStrings& strings, bool& started);
  void SetUpConnection();
  void Disconnect() noexcept;

  /// The text of an argument as the library takes it; raises for misuse, as the class says.
  win::AnsiString ClientText(std::string_view argument, std::string_view text);
  void ActivateUnicode();
  void SetAnsiUpdateConstraints(std::string_view value);
  void UpdateOption(std::string_view option, std::string_view value);

  bool ControlDatabase(const TAsaEntry<decltype(esql::db_start_database)>& control,
                       win::AnsiString (TAsaConnectionStrings::*params)() const,
                       std::string_view utilityConnParams);
  /// True when it ended.
  bool EndTransaction(const TAsaEntry<decltype(esql::dbpp_commit)>& end, bool raise);

  /// `Check` for an error or a warning, apart, as it needs room for the result.
  [[gnu::noinline]] bool ReportFailure(bool raise);
  void Record(const TAsaResult& result);
  void AnnounceError(const std::string& message);
  [[noreturn]] void RaiseRecordedError();
  [[noreturn]] void RaiseOwnError(std::string_view message);

  TAsaClient FClient{this};
  TAsaStatementPool FStatementPool{FClient};
  TAsaCallbacks FCallbacks{*this};
  int sql_eng_version = 0;
  unsigned FCheckCount = 0;  ///< Tells whether a handler has used the session.

  std::string FLoginEngineName;
  std::string FDatabaseName;
  std::string FClientParams;
  std::string FServerParams;
  TAsaServerType FServerType = stClient;
  TAsaTransIsolation FTransIsolation = atUnchanged;
  bool FTrimBlanks = false;
  bool FWantRowCounts = true;
};

}  // namespace kestrune
