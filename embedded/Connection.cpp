/*
 * Opens a database for one authenticated user, runs its transactions and lets a cancel end a wait.
 */
#include "embedded/Connection.h"

#include "embedded/Workspace.h"

namespace embedded {

Connection::Connection(Caller& caller, const std::string& path, const Login& login)
    : FCaller(caller), FDatabase(path) {
  // A database without an owner stores this login first, so the check below is made against it.
  if (!HasOwner(FDatabase)) Change([&] { StoreLogin(FDatabase, login); });
  const std::optional<User> user = Authenticate(FDatabase, login);
  if (!user) throw Error(Code::InvalidLogin);
  FUser = *user;
  FWorkspace = std::make_unique<Workspace>(*this);
  Commit();
}

Connection::~Connection() = default;

void Connection::BeginTransaction() {
  // A set FHasChanges blocks a new transaction until Rollback clears it, which it does even when
  // none is open.
  if (FHasChanges) throw Error(Code::TransactionLost);
  FDatabase.Execute("begin immediate");
}

void Connection::CommitTransaction() {
  if (!FDatabase.InTransaction()) throw Error(Code::TransactionLost);
  FDatabase.Execute("commit");
  FHasChanges = false;
}

void Connection::Rollback() {
  if (FDatabase.InTransaction()) FDatabase.Execute("rollback");
  FHasChanges = false;
}

void Connection::GrantConnect(const Login& login) {
  const std::optional<User> user = FindUser(FDatabase, login.user);
  // An unknown name counts as another user, so someone who is not the owner can change only his
  // own login.
  if (FUser.id != kOwnerId && (!user || user->id != FUser.id))
    throw Error(Code::PermissionDenied, "Only the database's owner may grant connect to another user");
  Change([&] { StoreLogin(FDatabase, login); });
}

void Connection::Sleep(Clock::duration time) {
  // A pause that ends early just leads to another check and pause until the deadline.
  for (const auto deadline = Clock::now() + time; Clock::now() < deadline; FCaller.Pause(deadline, {}))
    CheckInterrupt();
}

void Connection::CheckInterrupt() {
  FCaller.ReportWaiting();
  if (FCaller.IsCancelled()) throw Error(Code::Interrupted);
}

}  // namespace embedded
