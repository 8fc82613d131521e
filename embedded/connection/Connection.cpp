#include "embedded/connection/Connection.h"

#include <algorithm>

#include "embedded/connection/Workspace.h"
#include "embedded/engine/Registry.h"
#include "embedded/storage/DatabaseFile.h"

namespace embedded {
namespace {

/// SQLite's steps between two looks at whether to go on. A fresh `begin`, `commit` or `rollback` has fewer,
/// and so is never interrupted.
constexpr int kStepsBetweenChecks = 4000;

constexpr int kLongestLockPauseMs = 10;

/// What the write-ahead log is cut back to once its pages are in the database again. A cursor that holds on
/// to its snapshot lets the log grow meanwhile, and it would stay at its largest.
constexpr int kLargestIdleLogBytes = 8 << 20;

}  // namespace

Connection::Connection(Caller& caller, const Attachment& attachment, const Login& login)
    : FCaller(caller),
      FAttachment(attachment),
      FDatabase(OpenDatabaseFile(ResolveDatabaseFile(attachment.GetFile()))) {
  ConfigureDatabase();
  UseWriteAheadLog();
  FDatabase.Execute("pragma journal_size_limit = " + std::to_string(kLargestIdleLogBytes));
  FDatabase.Execute("pragma synchronous = full");
  LogIn(login);
  FWorkspace = std::make_unique<Workspace>(*this);
  Commit();
  FGuardsUsers = true;
}

Connection::~Connection() = default;

void Connection::ConfigureDatabase() {
  sqlite3* handle = FDatabase.Get();
  sqlite3_progress_handler(
      handle, kStepsBetweenChecks,
      [](void* self) -> int { return static_cast<Connection*>(self)->MustEnd(); }, this);
  sqlite3_busy_handler(
      handle,
      [](void* self, int attempt) -> int { return static_cast<Connection*>(self)->WaitForLock(attempt); },
      this);
  sqlite3_set_authorizer(
      handle,
      [](void* self, int action, const char* first, const char* second, const char* database,
         const char* inner) {
        auto& connection = *static_cast<Connection*>(self);
        if (!connection.FGuardsUsers) return SQLITE_OK;
        connection.FRefusal =
            Authorize(connection.FAuthor, action, first, second, database, inner, connection.FAltered);
        return connection.FRefusal.empty() ? SQLITE_OK : SQLITE_DENY;
      },
      this);
  // No statement may write the schema's own table, or hand SQLite a pointer for a tokenizer.
  FDatabase.Check(sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr));
  FDatabase.Check(sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr));
  // SQLite would take a misspelt name in double quotes for a string.
  FDatabase.Check(sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr));
  OfferCollations(FDatabase);
  FDatabase.Execute("pragma foreign_keys = on");
}

// In this mode SQLite also keeps a shared lock on the file for as long as it is open, by which a backup knows
// not to write over it.
void Connection::UseWriteAheadLog() {
  for (int attempt = 0;; ++attempt) {
    try {
      auto mode = FDatabase.Prepare("pragma journal_mode = wal");
      if (mode.Step() && mode.GetText(0) == "wal" && !mode.Step()) return;
      throw Error(Code::FileError, "it cannot have a write-ahead log");
    } catch (const Error& error) {
      // When two connections convert a new file at once, SQLite refuses one of them without waiting.
      if (error.GetCode() != Code::Locked)
        throw Error(Code::CannotStartDatabase,
                    "Cannot open '" + FAttachment.GetFile() + "': " + error.what());
      if (!WaitForLock(attempt)) throw;
    }
  }
}

void Connection::LogIn(const Login& login) {
  if (!HasOwner(FDatabase)) {
    BeginWrite();
    if (!HasOwner(FDatabase)) StoreLogin(FDatabase, login);
  }
  std::optional<User> user = Authenticate(FDatabase, login);
  if (!user) throw Error(Code::InvalidLogin);
  FUser = std::move(*user);
}

void Connection::GrantConnect(const Login& login) {
  const std::optional<User> user = FindUser(FDatabase, login.user);
  if (FUser.id != kOwnerId && (!user || user->id != FUser.id))
    throw Error(Code::PermissionDenied, "Only the database's owner may grant connect to another user");
  const struct Unguarded {
    explicit Unguarded(bool& flag) : guards(flag) { guards = false; }
    ~Unguarded() { guards = true; }
    bool& guards;
  } unguarded(FGuardsUsers);
  Change([&] { StoreLogin(FDatabase, login); });
}

SqliteStatement Connection::CompileUsers(std::string_view sql, std::vector<AlteredTable>& altered) {
  return CompileByUser(sql, altered, true);
}

SqliteStatement Connection::PrepareOnUsersTable(std::string_view sql) {
  std::vector<AlteredTable> altered;
  return CompileByUser(sql, altered, false);
}

SqliteStatement Connection::CompileByUser(std::string_view sql, std::vector<AlteredTable>& altered,
                                          bool strict) {
  FAltered.clear();
  FRefusal = {};
  const struct ByUser {
    explicit ByUser(Author& flag) : author(flag) { author = Author::User; }
    ~ByUser() { author = Author::Library; }
    Author& author;
  } byUser(FAuthor);
  try {
    SqliteStatement statement = strict ? FDatabase.PrepareStrict(sql) : FDatabase.Prepare(sql);
    altered = std::move(FAltered);
    return statement;
  } catch (const Error& error) {
    if (error.GetCode() == Code::PermissionDenied && !FRefusal.empty())
      throw Error(Code::PermissionDenied, std::string(FRefusal));
    throw;
  }
}

void Connection::BeginTransaction() {
  if (FHasChanges) throw Error(Code::TransactionLost);
  // The transaction would start in the snapshot of a cursor that is still reading, and writing there fails.
  if (FWorkspace) FWorkspace->FinishReading();
  FDatabase.Execute("begin immediate");
}

void Connection::CommitTransaction() {
  if (!FDatabase.InTransaction()) throw Error(Code::TransactionLost);
  FDatabase.Execute("commit");
  FHasChanges = false;
  ++FTransactionNumber;
}

void Connection::Rollback() {
  // SQLite may have rolled the changes back by itself already, and the cursors must still hear of it.
  const bool undone = FHasChanges || FDatabase.InTransaction();
  if (FDatabase.InTransaction()) FDatabase.Execute("rollback");
  FHasChanges = false;
  if (undone && FWorkspace) FWorkspace->UndoChanges(FTransactionNumber);
  ++FTransactionNumber;
}

bool Connection::MustEnd() {
  FCaller.ReportWaiting();
  return FCaller.IsCancelled() || FAttachment.IsDropped();
}

void Connection::CheckInterrupt() {
  if (MustEnd()) throw Error(Code::Interrupted);
}

bool Connection::WaitForLock(int attempt) {
  const Clock::time_point now = Clock::now();
  if (attempt == 0) FLockDeadline = now + FOptions.GetLockTimeout();
  if (now >= FLockDeadline) return false;
  FCaller.Pause(now + std::chrono::milliseconds(std::min(attempt + 1, kLongestLockPauseMs)), {});
  return !MustEnd();
}

bool Connection::WaitFor(const File& file, Clock::time_point deadline) {
  do {
    CheckInterrupt();
    if (FCaller.Pause(deadline, file)) return true;
  } while (Clock::now() < deadline);
  return false;
}

}  // namespace embedded
