#include "embedded/engine/Registry.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/windows/Collation.h"

namespace embedded {
namespace {

constexpr std::string_view kRecordPrefix = "engine-";

/// The candidate that this process started last, or else the only one; none when neither rule decides.
template <class Pointer>
Pointer ChooseDefault(const std::vector<Pointer>& candidates, auto runOf) {
  const auto startedHere = [&, self = getpid()](const Pointer& candidate) {
    const Run& run = runOf(*candidate);
    return run.starter == self ? run.started.load() : 0;
  };
  if (candidates.empty()) return nullptr;
  const Pointer& last = *std::ranges::max_element(candidates, {}, startedHere);
  return candidates.size() == 1 || startedHere(last) != 0 ? last : nullptr;
}

}  // namespace

Registry::Registry(const LockWait& wait) : FFolder(wait) {
  for (const std::string& path : FFolder.List(kRecordPrefix))
    if (auto engine = Engine::Find(path)) FEngines.push_back(std::move(engine));
}

std::vector<std::string> Registry::GetEngineNames() const {
  std::vector<std::string> names;
  names.reserve(FEngines.size());
  for (const auto& engine : FEngines) names.emplace_back(engine->GetRun().name);
  return names;
}

std::shared_ptr<Engine> Registry::FindEngine(std::string_view name) const {
  for (const auto& engine : FEngines)
    if (win::SameText(engine->GetRun().name, name)) return engine;
  return nullptr;
}

std::shared_ptr<Engine> Registry::GetEngine(const Parameters& parameters) const {
  if (!parameters.engine.empty()) {
    if (auto engine = FindEngine(parameters.engine)) return engine;
    throw Error(Code::EngineNotFound, "Engine '" + parameters.engine + "' is not running");
  }
  if (FEngines.empty()) throw Error(Code::EngineNotFound);
  auto candidates = FEngines;
  std::erase_if(candidates, [&](const auto& engine) { return !engine->FindDatabase(parameters.database); });
  if (auto engine = ChooseDefault(candidates.empty() ? FEngines : candidates, std::mem_fn(&Engine::GetRun)))
    return engine;
  throw Error(Code::EngineNotFound, "Several engines are running; name one with eng=");
}

std::shared_ptr<Engine> Registry::StartEngine(std::string_view name) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string path = FFolder.PathOf(std::string(kRecordPrefix) + std::to_string(now));
  return FEngines.emplace_back(Engine::Start(path, name));
}

Attachment Registry::Attach(const Parameters& parameters) const {
  const std::shared_ptr<Engine> engine = GetEngine(parameters);
  if (win::SameText(parameters.database, kUtilityDatabase))
    return {engine, engine->GetRun(), kUtilityDatabase};
  const Run& database = GetDatabase(*engine, parameters.database);
  if (!parameters.file.empty()) RequireFile(database, ResolveDatabaseFile(parameters.file));
  return {engine, database, database.name};
}

Run& GetDatabase(const Engine& engine, const std::string& name) {
  const std::string where = std::string(" running on engine '") + engine.GetRun().name + "'";
  if (!name.empty()) {
    if (Run* database = engine.FindDatabase(name)) return *database;
    throw Error(Code::DatabaseNotFound, "Database '" + name + "' is not" + where);
  }
  std::vector<Run*> running;
  for (Run& database : engine.GetDatabases())
    if (database.IsRunning()) running.push_back(&database);
  if (Run* database = ChooseDefault(running, std::identity())) return *database;
  throw Error(Code::DatabaseNotFound, running.empty()
                                          ? "No database is" + where
                                          : "Several databases are" + where + "; name one with dbn=");
}

std::string ResolveDatabaseFile(const std::string& file) {
  const std::filesystem::path path = std::filesystem::absolute(file);
  if (std::error_code missing; !std::filesystem::is_regular_file(path, missing))
    throw Error(Code::DatabaseNotFound, "Database file '" + path.lexically_normal().string() + "' not found");
  return std::filesystem::canonical(path);
}

}  // namespace embedded
