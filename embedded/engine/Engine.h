#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "embedded/storage/File.h"

namespace embedded {

/// One run of an engine or of a database, as every process sees it. `started` may be read at any time; all
/// else needs the lock of the `RuntimeFolder`.
struct Run {
  std::atomic<std::int64_t> started;  ///< The time of the start; 0 once it is stopped.
  pid_t starter;
  char name[NAME_MAX + 1];
  char file[PATH_MAX];  ///< A database's file; it outlasts the run, until the place is needed again.

  bool IsRunning() const { return started != 0; }
  void Start(std::string_view newName, std::string_view newFile);
  void Stop() { started = 0; }
};

/// A hold on an engine. An engine is no process, only a record in a file that each holder maps and keeps a
/// shared lock on; so it ends by itself when the last holder has let go or died.
class Engine {
 public:
  /// Makes the record at `path`.
  static std::shared_ptr<Engine> Start(const std::string& path, std::string_view name);

  /// None when that engine has ended; its record is then removed.
  static std::shared_ptr<Engine> Find(const std::string& path);

  Engine(std::string path, File file);

  const Run& GetRun() const { return FRecord->engine; }
  std::span<Run> GetDatabases() const { return FRecord->databases; }

  /// The running database of that name, or none.
  Run* FindDatabase(std::string_view name) const;

  /// Throws when the name is running already.
  void StartDatabase(const std::string& name, const std::string& file);

  /// Stops it and all its databases.
  void Stop();

 private:
  struct Record {
    Run engine;
    std::array<Run, 64> databases;
  };
  struct Unmap {
    void operator()(Record* record) const;
  };

  std::string FPath;
  File FFile;
  std::unique_ptr<Record, Unmap> FRecord;
};

/// Throws unless `database` runs on `file`.
void RequireFile(const Run& database, const std::string& file);

/// What a connection is connected to: one run of a database, or of the engine itself for its utility
/// database. It keeps the engine alive.
class Attachment {
 public:
  Attachment(std::shared_ptr<Engine> engine, const Run& run, std::string_view databaseName);

  /// One read of shared memory.
  bool IsDropped() const { return FRun->started.load(std::memory_order_relaxed) != FStarted; }

  const Run& GetEngineRun() const { return FEngine->GetRun(); }
  const std::string& GetEngineName() const { return FEngineName; }
  const std::string& GetDatabaseName() const { return FDatabaseName; }
  const std::string& GetFile() const { return FFile; }

 private:
  std::shared_ptr<Engine> FEngine;
  const Run* FRun;
  std::int64_t FStarted;
  std::string FEngineName;
  std::string FDatabaseName;
  std::string FFile;
};

}  // namespace embedded
