#include "embedded/calls/Client.h"

#include <algorithm>

#include "embedded/engine/Registry.h"
#include "embedded/storage/DatabaseFile.h"
#include "platform/windows/Collation.h"

namespace embedded {
namespace {

constexpr int kOwnerCheckTimeoutMs = 10'000;

/// The file that the parameters ask to start.
std::string FileToStart(const Parameters& parameters) {
  if (parameters.file.empty()) throw Error(Code::InvalidStart, "No database file is named with dbf=");
  if (win::SameText(parameters.database, kUtilityDatabase))
    throw Error(Code::InvalidStart, "The name '" + parameters.database + "' is kept for the engine itself");
  return ResolveDatabaseFile(parameters.file);
}

/// Whether the login is that of the file's owner; when nobody has logged in yet, `unowned` is the answer.
bool IsOwner(const Login& login, const std::string& file, bool unowned = false) {
  try {
    SqliteDatabase database = OpenDatabaseFile(file);
    sqlite3_busy_timeout(database.Get(), kOwnerCheckTimeoutMs);
    if (!HasOwner(database)) return unowned;
    const std::optional<User> user = Authenticate(database, login);
    return user && user->id == kOwnerId;
  } catch (const Error&) {
    return false;  // A file that is gone or unreadable vouches for nobody.
  }
}

/// The files of the databases that would stop: the one of that name, or all of the engine's. Needs the lock
/// of the registry.
std::vector<std::string> FilesToStop(const Engine& engine, const std::string& name, bool wholeEngine) {
  if (!wholeEngine) return {GetDatabase(engine, name).file};
  std::vector<std::string> files;
  for (const Run& database : engine.GetDatabases())
    if (database.IsRunning()) files.emplace_back(database.file);
  return files;
}

/// The utility database has no users of its own. It admits the owners of the databases that its engine runs
/// or has run.
void CheckUtilityLogin(const Parameters& parameters, const LockWait& wait) {
  std::vector<std::string> files;
  {
    const Registry registry(wait);
    const std::shared_ptr<Engine> engine = registry.GetEngine(parameters);
    for (const Run& database : engine->GetDatabases())
      if (*database.file != '\0') files.emplace_back(database.file);
  }
  if (std::ranges::none_of(files, [&](const std::string& file) { return IsOwner(parameters.login, file); }))
    throw Error(Code::InvalidLogin);
}

}  // namespace

void Client::StartEngine(const Parameters& parameters) {
  const std::string& name = parameters.engine.empty() ? parameters.database : parameters.engine;
  if (name.empty()) throw Error(Code::InvalidStart, "Neither an engine nor a database file is named");
  const std::string file = parameters.file.empty() ? "" : FileToStart(parameters);

  Registry registry(FolderWait());
  if (auto running = registry.FindEngine(name)) {
    Hold(std::move(running));  // The caller goes on to use it, so it must not end with its other holders.
    throw Error(Code::EngineAlreadyRunning, "Engine '" + name + "' is already running");
  }
  std::shared_ptr<Engine> engine = registry.StartEngine(name);
  if (!file.empty()) engine->StartDatabase(parameters.database, file);
  Hold(std::move(engine));
}

void Client::Hold(std::shared_ptr<Engine> engine) {
  LetGo(engine->GetRun());
  FEngines.push_back(std::move(engine));
}

void Client::LetGo(const Run& engine) {
  std::erase_if(FEngines, [&](const auto& held) {
    return !held->GetRun().IsRunning() || held->GetRun().started == engine.started;
  });
}

void Client::StopEngine(const Parameters& parameters) {
  const Parameters target = WithConnectedEngine(parameters);
  const std::vector<std::string> files = RequireRightToStop(target, true);
  {
    const Registry registry(FolderWait());
    const std::shared_ptr<Engine> engine = registry.GetEngine(target);
    RequireUnchanged(files, FilesToStop(*engine, target.database, true));
    engine->Stop();
  }
  RollBackIfDropped();
}

std::vector<std::string> Client::RequireRightToStop(const Parameters& target, bool wholeEngine) {
  // Whoever could stop a database without a login would drop every connection to it.
  if (!FAttachment)
    throw Error(Code::EngineNotFound, "Only a connection, by the owner of the database, may stop it");
  std::vector<std::string> files;
  {
    const Registry registry(FolderWait());
    files = FilesToStop(*registry.GetEngine(target), target.database, wholeEngine);
  }
  for (const std::string& file : files) {
    const bool own = FConnection && file == FAttachment->GetFile();
    if (own ? FConnection->GetUser().id != kOwnerId : !IsOwner(FLogin, file, true))
      throw Error(Code::PermissionDenied,
                  "Only the owner of every database that would stop may stop it: " + file + " is another's");
  }
  return files;
}

/// The check of the owners took time without the engine's lock, and another database may have started since.
void Client::RequireUnchanged(const std::vector<std::string>& checked, const std::vector<std::string>& now) {
  if (checked != now)
    throw Error(Code::PermissionDenied, "The databases that would stop have changed: try again");
}

void Client::StartDatabase(const Parameters& parameters) {
  const Registry registry(FolderWait());
  const std::shared_ptr<Engine> engine = registry.GetEngine(WithConnectedEngine(parameters));
  // Callers pass over a missing file and go on to connect, so a name that is taken has to be reported first.
  if (const Run* running = engine->FindDatabase(parameters.database); running && !parameters.file.empty())
    RequireFile(*running, parameters.file);
  engine->StartDatabase(parameters.database, FileToStart(parameters));
}

void Client::StopDatabase(const Parameters& parameters) {
  const Parameters target = WithConnectedEngine(parameters);
  const std::vector<std::string> files = RequireRightToStop(target, false);
  {
    const Registry registry(FolderWait());
    Run& database = GetDatabase(*registry.GetEngine(target), target.database);
    RequireUnchanged(files, {database.file});
    database.Stop();
  }
  RollBackIfDropped();
}

LockWait Client::FolderWait() {
  return {FConnection ? FConnection->GetOptions().GetLockTimeout() : Options().GetLockTimeout(),
          [this](Clock::time_point until) {
            FCaller.ReportWaiting();
            if (FCaller.IsCancelled()) throw Error(Code::Interrupted);
            FCaller.Pause(until, {});
          }};
}

/// The stop is reported at the connection's next call, but other writers need not wait for that.
void Client::RollBackIfDropped() {
  if (FConnection && FAttachment->IsDropped()) FConnection->Rollback();
}

Parameters Client::WithConnectedEngine(Parameters parameters) const {
  if (parameters.engine.empty() && FAttachment) parameters.engine = FAttachment->GetEngineName();
  return parameters;
}

void Client::Connect(const Parameters& parameters) {
  CloseConnection();
  try {
    FAttachment = Registry(FolderWait()).Attach(parameters);
    FLogin = parameters.login;
    FCaller.SendDebugText("Connecting to database '" + FAttachment->GetDatabaseName() + "' on engine '" +
                          FAttachment->GetEngineName() + "' as '" + parameters.login.user + "'\n");
    if (FAttachment->GetDatabaseName() == kUtilityDatabase)
      CheckUtilityLogin(WithConnectedEngine(parameters), FolderWait());
    else
      FConnection = std::make_unique<Connection>(FCaller, *FAttachment, parameters.login);
    FCaller.SendDebugText("Connected\n");
  } catch (const std::exception& error) {
    CloseConnection();
    FCaller.SendDebugText(std::string("Cannot connect: ") + error.what() + "\n");
    throw;
  }
}

void Client::Disconnect() {
  const Run& engine = GetAttachment().GetEngineRun();
  if (FConnection) LetGo(engine);
  CloseConnection();
}

void Client::CloseConnection() noexcept {
  FConnection.reset();
  FAttachment.reset();
  FLogin = {};
}

void Client::ThrowUnconnected() const {
  GetAttachment();
  throw Error(Code::NotSupported, "The utility database only starts and stops databases");
}

void Client::ThrowCauseOf(const Error& error) const {
  if (error.GetCode() == Code::Locked || error.GetCode() == Code::Interrupted) {
    if (FAttachment && FAttachment->IsDropped()) throw Error(Code::ConnectionTerminated);
    if (FCaller.IsCancelled()) throw Error(Code::Interrupted);
  }
  throw error;
}

std::int32_t Client::NoteFailure() noexcept {
  FLastError.reset();
  try {
    throw;
  } catch (const Error& error) {
    // Not from inside a callback: the request that made it still stands on the connection.
    if (error.GetCode() == Code::ConnectionTerminated && !FCaller.IsWorking()) {
      CloseConnection();
      FCaller.ReportDroppedConnection();
    }
    FLastError = error;
    return error.GetCode();
  } catch (const std::bad_alloc&) {
    return Code::OutOfMemory;
  } catch (const std::exception& error) {
    FLastError.emplace(Code::Failure, error.what());
    return Code::Failure;
  } catch (...) {
    return Code::Failure;
  }
}

const char* Client::GetMessage(std::int32_t code) const {
  return FLastError && FLastError->GetCode() == code ? FLastError->what() : InfoOf(code).text;
}

}  // namespace embedded
