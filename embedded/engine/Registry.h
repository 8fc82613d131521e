#pragma once

#include <memory>
#include <string>
#include <vector>

#include "embedded/engine/Engine.h"
#include "embedded/engine/Parameters.h"
#include "embedded/engine/RuntimeFolder.h"

namespace embedded {

/// The name under which an engine itself takes connections, for starting and stopping databases.
inline constexpr std::string_view kUtilityDatabase = "UTILITY_DB";

/// The user's running engines. Nobody else starts or stops anything while this object lives, so keep it
/// briefly, and make no callback meanwhile.
///
/// Where parameters name no engine or no database, they mean the one that this process started last, or else
/// the only one running. What is not found is thrown as an `Error`.
class Registry {
 public:
  /// Waits for the run-time folder's lock as `RuntimeFolder` does.
  explicit Registry(const LockWait& wait = LockWait::Default());

  std::vector<std::string> GetEngineNames() const;

  /// None when it is not running.
  std::shared_ptr<Engine> FindEngine(std::string_view name) const;

  /// An engine without a name is looked for among those that run the database, when any does.
  std::shared_ptr<Engine> GetEngine(const Parameters& parameters) const;

  std::shared_ptr<Engine> StartEngine(std::string_view name);

  Attachment Attach(const Parameters& parameters) const;

 private:
  RuntimeFolder FFolder;
  std::vector<std::shared_ptr<Engine>> FEngines;
};

/// The running database of that name, or the default one for an empty name. It needs a living `Registry`.
Run& GetDatabase(const Engine& engine, const std::string& name);

/// The absolute path of a database file, which must exist.
std::string ResolveDatabaseFile(const std::string& file);

}  // namespace embedded
