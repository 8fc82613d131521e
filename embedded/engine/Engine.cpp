/*
 * Keeps the record of an engine and its databases in a file that its holders map as shared memory,
 * with a file lock to tell whether anyone still holds it. Starting creates and fills the file,
 * while finding joins a running engine or removes the file of an ended one. Both pass the open
 * file to the constructor, which locks and maps it.
 */
#include "embedded/engine/Engine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "embedded/Error.h"
#include "platform/windows/Collation.h"

namespace embedded {
namespace {

void Store(std::string_view text, std::span<char> field) {
  // The closing zero needs a place too: a field of 256 bytes takes 255 characters at most.
  if (text.size() >= field.size())
    throw Error(Code::BadParameters, "The name '" + std::string(text) + "' is too long");
  field[text.copy(field.data(), text.size())] = '\0';
}

}  // namespace

// An atomic that used a lock could keep it in one process's own memory, where the others would not
// see it.
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "Processes share it");

void Run::Start(std::string_view newName, std::string_view newFile) {
  Store(newName, name);
  Store(newFile, file);
  starter = getpid();
  // Last, so that a process that is killed here leaves nothing half started.
  started = std::chrono::steady_clock::now().time_since_epoch().count();
}

std::shared_ptr<Engine> Engine::Start(const std::string& path, std::string_view name) {
  File file = OpenFile(path, O_RDWR | O_CREAT | O_EXCL);
  // Gives the file its full length first, since touching a mapping beyond the file's end kills the
  // process. The new bytes are zero, so every run begins as stopped. The call returns its error
  // instead of setting `errno`.
  errno = posix_fallocate(file.Get(), 0, sizeof(Record));
  if (errno != 0) ThrowFileError(path);
  auto engine = std::make_shared<Engine>(path, std::move(file));
  engine->FRecord->engine.Start(name, "");
  return engine;
}

std::shared_ptr<Engine> Engine::Find(const std::string& path) {
  File file = OpenFile(path, O_RDWR);
  if (const bool held = flock(file.Get(), LOCK_EX | LOCK_NB) != 0; held) {
    auto engine = std::make_shared<Engine>(path, std::move(file));
    // A stopped engine may still have holders; their mappings outlive the removal of the path.
    if (engine->GetRun().IsRunning()) return engine;
  }
  unlink(path.c_str());
  return nullptr;
}

Engine::Engine(std::string path, File file) : FPath(std::move(path)), FFile(std::move(file)) {
  if (flock(FFile.Get(), LOCK_SH | LOCK_NB) != 0) ThrowFileError(FPath);
  void* memory = mmap(nullptr, sizeof(Record), PROT_READ | PROT_WRITE, MAP_SHARED, FFile.Get(), 0);
  if (memory == MAP_FAILED) ThrowFileError(FPath);
  FRecord.reset(static_cast<Record*>(memory));
}

void Engine::Unmap::operator()(Record* record) const { munmap(record, sizeof *record); }

Run* Engine::FindDatabase(std::string_view name) const {
  for (Run& database : GetDatabases())
    if (database.IsRunning() && win::SameText(database.name, name)) return &database;
  return nullptr;
}

void Engine::StartDatabase(const std::string& name, const std::string& file) {
  if (FindDatabase(name)) throw Error(Code::DatabaseNameInUse, "Database '" + name + "' is already running");
  const std::span<Run> databases = GetDatabases();
  // Takes the first stopped place, so places are used again; with all 64 running there is none.
  const auto free = std::ranges::find(databases, false, &Run::IsRunning);
  if (free == databases.end())
    throw Error(Code::CannotStartDatabase,
                "An engine runs at most " + std::to_string(databases.size()) + " databases");
  free->Start(name, file);
}

void Engine::Stop() {
  // Clearing `started` is what attachments in other processes notice through `IsDropped`.
  for (Run& database : GetDatabases()) database.Stop();
  FRecord->engine.Stop();
  unlink(FPath.c_str());
}

void RequireFile(const Run& database, const std::string& file) {
  // Compares the files themselves, so two paths to one file agree. A file that is missing counts
  // as different.
  if (std::error_code missing; !std::filesystem::equivalent(database.file, file, missing))
    throw Error(Code::NameOnOtherFile, std::string("Database '") + database.name + "' is running on '" +
                                           database.file + "', not on '" + file + "'");
}

// `FStarted` tells this run from a later one in the same place. The names are copied because that
// place can be overwritten.
Attachment::Attachment(std::shared_ptr<Engine> engine, const Run& run, std::string_view databaseName)
    : FEngine(std::move(engine)),
      FRun(&run),
      FStarted(run.started),
      FEngineName(FEngine->GetRun().name),
      FDatabaseName(databaseName),
      FFile(run.file) {}

}  // namespace embedded
