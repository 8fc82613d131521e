#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "embedded/alerts/Alerts.h"
#include "embedded/connection/Authorizer.h"
#include "embedded/connection/Backup.h"
#include "embedded/connection/Caller.h"
#include "embedded/connection/Options.h"
#include "embedded/connection/Users.h"
#include "embedded/engine/Engine.h"
#include "embedded/storage/Collation.h"
#include "embedded/storage/Sqlite.h"

namespace embedded {

class Workspace;

/// One user's connection to one database file, for one thread at a time. Whatever runs or waits in it ends
/// with an `Error` when the request is cancelled or the database is stopped.
class Connection {
 public:
  /// Checks the login; the first login to a database becomes its owner.
  Connection(Caller& caller, const Attachment& attachment, const Login& login);
  ~Connection();

  /// Foreign keys are enforced in it. Its busy handler, progress handler and authorizer are taken.
  SqliteDatabase& GetDatabase() { return FDatabase; }
  Workspace& GetWorkspace() { return *FWorkspace; }
  Options& GetOptions() { return FOptions; }
  Alerts& GetAlerts() { return FAlerts; }
  std::optional<Backup>& GetBackup() { return FBackup; }
  const Attachment& GetAttachment() const { return FAttachment; }
  const User& GetUser() const { return FUser; }

  /// Compiles a statement that a user wrote, by the rules for users' statements (see `Authorize`), and gives
  /// in `altered` the tables that it drops or alters. A refusal throws `PermissionDenied` with its reason.
  SqliteStatement CompileUsers(std::string_view sql, std::vector<AlteredTable>& altered);
  /// Prepares a statement of this library's own that reads or changes a row of a user's table by the same
  /// rules, since the triggers that it sets off were written by a user.
  SqliteStatement PrepareOnUsersTable(std::string_view sql);

  /// Starts the transaction, unless it has begun, by taking the write lock. It waits for another writer for a
  /// bounded time. Every change to the file is made inside it. The open cursors are read to their ends first,
  /// so that they see none of it.
  void BeginWrite() {
    if (!FDatabase.InTransaction()) BeginTransaction();
  }

  /// Runs `change` inside the transaction. Should SQLite later roll that back by itself, further changes and
  /// the commit fail until `Rollback`.
  void Change(auto&& change) {
    BeginWrite();
    change();
    FHasChanges = true;
  }

  void Commit() {
    if (FHasChanges || FDatabase.InTransaction()) CommitTransaction();
  }
  void Rollback();
  /// The number of the transaction that is running, or of the next one: it grows as each ends.
  std::uint64_t GetTransactionNumber() const { return FTransactionNumber; }

  /// A change: the owner adds a user, or gives one a new password. Any user may change his own.
  void GrantConnect(const Login& login);

  void SendMessage(std::string_view text, esql::MessageType type = esql::MessageType::Info) {
    FCaller.SendMessage(text, type);
  }
  void Sleep(Clock::duration time) { WaitFor({}, Clock::now() + time); }

  /// True as soon as there is something to read in `file`, false at the deadline.
  bool WaitFor(const File& file, Clock::time_point deadline);

  /// For a long loop outside SQLite: gives the wait callback its turn, and throws when the request must end.
  void CheckInterrupt();

 private:
  SqliteStatement CompileByUser(std::string_view sql, std::vector<AlteredTable>& altered, bool strict);
  void ConfigureDatabase();
  void UseWriteAheadLog();
  void LogIn(const Login& login);
  bool MustEnd();
  bool WaitForLock(int attempt);
  void BeginTransaction();
  void CommitTransaction();

  Caller& FCaller;
  const Attachment& FAttachment;
  Options FOptions;
  Clock::time_point FLockDeadline;
  bool FGuardsUsers = false;  ///< Keeps statements away from the passwords, and from all but reading pragmas.
  Author FAuthor = Author::Library;
  std::vector<AlteredTable> FAltered;
  std::string_view FRefusal;  ///< Why the authorizer last refused.
  SqliteDatabase FDatabase;
  User FUser;
  bool FHasChanges = false;
  std::uint64_t FTransactionNumber = 0;
  Alerts FAlerts{*this};
  std::optional<Backup> FBackup;
  std::unique_ptr<Workspace> FWorkspace;
};

}  // namespace embedded
