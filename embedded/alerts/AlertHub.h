#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "embedded/engine/RuntimeFolder.h"
#include "embedded/storage/Sqlite.h"

namespace embedded {

struct Alert {
  std::string name;
  std::optional<std::string> text;
  std::optional<std::int32_t> parameter;
};

/// A subscriber's named pipe. It is rung when there is news for him, and that it is open shows that he lives.
class Doorbell {
 public:
  explicit Doorbell(std::string path);
  Doorbell(const Doorbell&) = delete;
  ~Doorbell();

  /// It has something to read from a ring until the next `Silence`.
  const File& GetFile() const { return FFile; }
  void Silence() const;

 private:
  std::string FPath;
  File FFile;
};

/// One visit to the subscribers of a database and the alerts that wait for them. They are kept in the
/// run-time folder, apart from every transaction of the database itself. Nobody else gets in during a visit,
/// and what it changed counts only after `Commit`. Names are equal without regard to case.
class AlertHub {
 public:
  /// Forgets the subscribers who have gone. Waits for the run-time folder's lock as `RuntimeFolder` does.
  AlertHub(std::string databaseFile, const LockWait& wait);

  std::int64_t CountSubscribers();

  /// The new subscriber's handle. He stays for as long as he has a `Doorbell` at `DoorbellOf(handle)`.
  std::int32_t AddSubscriber(std::span<const std::string> names);
  std::string DoorbellOf(std::int64_t handle) const;

  /// False when nobody subscribes to its name.
  bool Post(const Alert& alert);

  /// The oldest alert that waits for this subscriber.
  std::optional<Alert> Take(std::int32_t handle);

  /// False when no alert of that name was waiting.
  bool Withdraw(std::string_view name);

  /// False when there is no such subscriber.
  bool RequestStop(std::int32_t handle);
  bool TakeStopRequest(std::int32_t handle);

  void Commit() { FStore.Execute("commit"); }

 private:
  bool Changed() const { return sqlite3_changes(FStore.Get()) > 0; }

  std::string FDatabaseFile;
  RuntimeFolder FFolder;
  std::vector<std::string> FDoorbells;  ///< Those of the living.
  SqliteDatabase FStore;
};

}  // namespace embedded
