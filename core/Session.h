#pragma once

#include <list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "platform/rtl/Component.h"
#include "platform/windows/Library.h"

namespace kestrune {

class TVeluneSQL;

/// A connection to a database through a client library, which a database layer reaches through the hooks.
///
/// A session and what is attached to it are for one thread at a time. Loading the library, connecting and
/// misuse always raise. Any other failure raises only with `WantExceptions`, and is otherwise left in
/// `LastError` and `LastErrorCode`. Statements and datasets may outlive their session: they are closed and
/// unlinked when it goes.
class TVeluneSession : public vcl::TComponent {
 public:
  ~TVeluneSession() override;

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  // The connection.

  void Open();
  /// Unprepares every attached statement first.
  void Close();
  bool GetConnected() const { return FHandle != nullptr; }
  void SetConnected(bool connected);

  void* GetHandle() const { return FHandle; }
  /// Adopts a connection that was made elsewhere. `Close` only lets go of it.
  void SetHandle(void* handle);

  /// Connects and counts one more user; `dataSet` may be none.
  void OpenSession(vcl::TComponent* dataSet);
  /// Counts one user less, and disconnects after the last unless `KeepConnection` is set.
  void CloseSession(vcl::TComponent* dataSet);
  int GetDataSetCount() const { return static_cast<int>(FDataSets.size()); }
  vcl::TComponent* GetDataSet(int index) const;

  int QueryCount() const { return static_cast<int>(FQueries.size()); }
  /// None outside the list.
  TVeluneSQL* GetQuery(int index) const;

  // Transactions.

  /// Commits what is pending; statements then don't commit until `Commit` or `Rollback`. Without a
  /// connection it always raises.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool GetInTransaction() const { return FInTransaction; }

  // What a database layer offers.

  /// A hook for layers that run statements without a statement object; here it runs nothing and answers 0.
  virtual int Execute(std::string_view /*sql*/) { return 0; }
  virtual std::string GetLibraryVersion() = 0;
  virtual bool Ping(std::string_view /*params*/) { return false; }
  /// Cancels the request in progress.
  virtual bool Stop() = 0;

  // Errors.

  const std::string& GetLastError() const { return FLastError.Text; }
  void SetLastError(std::string_view text) { FLastError.Text = text; }
  /// 0 for none, negative for an error, positive for a warning.
  int GetLastErrorCode() const { return FLastError.Code; }
  void SetLastErrorCode(int code) { FLastError.Code = code; }
  /// The text last given to one of the statements.
  const std::string& GetLastStatement() const { return FLastStatement; }

  /// Records the client library's last result. True for success; an error raises when `raise` is set.
  virtual bool Check(bool raise) = 0;
  /// Records the last result without raising and puts it aside, so that clean-up calls can follow.
  void CheckPushError();
  /// Brings that result back. True when its code was 0; an error raises when `raise` is set.
  virtual bool CheckPopError(bool raise) = 0;
  /// Records the error and raises it.
  [[noreturn]] void RaiseLastError(EVeluneExceptionClass exceptionClass, std::string_view message,
                                   int errorCode);

  /// With `OEMConvert`, converts 8-bit text between the ANSI and OEM code pages in place.
  void TranslateChar(std::span<char> text, bool toOem) const;

  // Settings.

  bool GetAutoCommit() const { return FAutoCommit; }
  void SetAutoCommit(bool value) { FAutoCommit = value; }
  bool GetCommitOnDisconnect() const { return FCommitOnDisconnect; }
  void SetCommitOnDisconnect(bool value) { FCommitOnDisconnect = value; }
  /// Whether a form that was stored connected connects when it is loaded at run time.
  bool GetConnectOnLoading() const { return FConnectOnLoading; }
  void SetConnectOnLoading(bool value) { FConnectOnLoading = value; }
  bool GetKeepConnection() const { return FKeepConnection; }
  void SetKeepConnection(bool value);
  const std::string& GetLoginDatabase() const { return FLoginDatabase; }
  void SetLoginDatabase(std::string_view value) { FLoginDatabase = value; }
  const std::string& GetLoginUser() const { return FLoginUser; }
  void SetLoginUser(std::string_view value) { FLoginUser = value; }
  /// A form file stores it as plain text.
  const std::string& GetLoginPassword() const { return FLoginPassword; }
  void SetLoginPassword(std::string_view value) { FLoginPassword = value; }
  bool GetOEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool value) { FOEMConvert = value; }
  bool GetWantExceptions() const { return FWantExceptions; }
  void SetWantExceptions(bool value) { FWantExceptions = value; }

  // The client library. Changing its file or folder unloads it, and is refused while connected.

  const std::string& GetLibraryFile() const { return FLibraryFile; }
  void SetLibraryFile(std::string_view value) { ChangeLibrary(FLibraryFile, value); }
  /// Empty to have the library searched for.
  const std::string& GetLibraryPath() const { return FLibraryPath; }
  void SetLibraryPath(std::string_view value) { ChangeLibrary(FLibraryPath, value); }
  /// The folder that was current while the library was loaded; empty when there was none.
  const std::string& GetLibraryLocation() const { return FLibraryLocation; }
  const win::Library& GetLibraryHandle() const { return FLibraryHandle; }

  vcl::TNotifyEvent BeforeConnect;
  vcl::TNotifyEvent AfterConnect;
  vcl::TNotifyEvent BeforeDisconnect;
  vcl::TNotifyEvent AfterDisconnect;
  vcl::TNotifyEvent OnError;
  vcl::TNotifyEvent OnConnectionTerminated;

 protected:
  struct TError {
    std::string Text;
    int Code = 0;
  };

  /// Disconnects and unloads the library. The database layer's destructor calls it, while its hooks still
  /// exist.
  void ShutDown() noexcept;

  /// Closes a session whose connection is gone. A handler's error is shown, but can't keep it connected.
  /// False when it is closed, or closing, already.
  bool CloseLostConnection();

  void Loaded() override;

  /// Loads, binds and initialises the library unless that is done. After a failure it is not loaded.
  void InternalNeedLibrary();

  /// Looks the entry points up in `LibraryHandle`.
  virtual void InternalLoadLibraryProcs() = 0;
  virtual void InternalInitLibrary() {}
  virtual void InternalFiniLibrary() {}
  /// Connects and sets `handle`, or raises.
  virtual void InternalOpenDatabase(void*& handle) = 0;
  virtual void InternalCloseDatabase() = 0;
  /// Directs later calls to a foreign connection, or, with none, back to the session's own.
  virtual void InternalSetHandle(void* handle) = 0;
  virtual void InternalCommit(bool wantExceptions) = 0;
  virtual void InternalRollback() = 0;
  /// Tells every attached statement that a rollback succeeded.
  void NoteRolledBack();

  bool FInTransaction = false;
  TError FLastError;
  TError FSavedLastError;  ///< Put aside by `CheckPushError`.

 private:
  friend class TVeluneSQL;

  void AddQuery(TVeluneSQL& sql);
  void RemoveQuery(TVeluneSQL& sql);
  void ForEachQuery(void (TVeluneSQL::*action)());
  void InternalCloseQueries();
  void InternalInvalidateQueries();
  void InternalLoadLibrary();
  void InternalFreeLibrary();
  void UnloadLibrary();
  void ChangeLibrary(std::string& setting, std::string_view value);

  std::vector<TVeluneSQL*> FQueries;
  std::list<vcl::TLink<vcl::TComponent>> FDataSets;
  int FRefCount = 0;
  void* FHandle = nullptr;
  bool FAcquiredHandle = false;
  bool FClosing = false;
  bool FStreamedConnected = false;
  std::string FLastStatement;

  win::Library FLibraryHandle;
  std::string FLibraryFile;
  std::string FLibraryPath;
  std::string FLibraryLocation;

  std::string FLoginDatabase;
  std::string FLoginUser;
  std::string FLoginPassword;
  bool FAutoCommit = true;
  bool FCommitOnDisconnect = true;
  bool FConnectOnLoading = true;
  bool FKeepConnection = true;
  bool FOEMConvert = false;
  bool FWantExceptions = false;
};

}  // namespace kestrune
