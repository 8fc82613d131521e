#include "embedded/procedure/ProcedureStore.h"

#include <algorithm>

#include "embedded/procedure/BuiltIns.h"

namespace embedded {
namespace {

/// The ids up to this one are kept for built-in procedures.
constexpr std::int64_t kLastBuiltInId = 100;

}  // namespace

void CreateProcedureTable(SqliteDatabase& database) {
  database.Execute(
      "create table if not exists main.kestrune_procedures(id integer primary key, "
      "name text not null collate nocase, user_id integer not null, definition text not null, unique (name, "
      "user_id))");
}

std::vector<StoredProcedure> ListProcedures(SqliteDatabase& database, std::optional<std::string_view> name) {
  std::vector<StoredProcedure> procedures;
  std::int64_t id = 0;
  for (const BuiltIn& builtIn : BuiltIns()) {
    ++id;
    if (name && !SameName(*name, builtIn.name)) continue;
    const std::string text = std::string("create function ").append(builtIn.name).append(builtIn.signature);
    procedures.push_back({id, kOwnerId, std::string(builtIn.name), text, builtIn.body});
  }
  const std::string select = "select id, user_id, name, definition from main.kestrune_procedures";
  auto row =
      name ? database.Prepare(select + " where name = ? order by id", *name) : database.Prepare(select);
  while (row.Step())
    procedures.push_back({kLastBuiltInId + row.GetInteger(0), row.GetInteger(1), std::string(row.GetText(2)),
                          std::string(row.GetText(3))});
  return procedures;
}

StoredProcedure FindProcedure(Connection& connection, const QualifiedName& name) {
  SqliteDatabase& database = connection.GetDatabase();
  const std::vector<StoredProcedure> candidates = ListProcedures(database, name.name);
  const User owner =
      name.owner.empty() ? connection.GetUser() : FindUser(database, name.owner).value_or(User());
  if (const auto owned = std::ranges::find(candidates, owner.id, &StoredProcedure::ownerId);
      owned != candidates.end())
    return *owned;
  if (name.owner.empty() && !candidates.empty()) return candidates.front();
  throw Error(Code::NotFound,
              "no such procedure: " + (name.owner.empty() ? "" : name.owner + ".") + name.name);
}

void AddProcedure(SqliteDatabase& database, std::int64_t ownerId, const Procedure& procedure) {
  const std::string& name = procedure.GetName().name;
  for (const StoredProcedure& other : ListProcedures(database, name))
    if (other.ownerId == ownerId || other.native)
      throw Error(Code::AlreadyExists, "procedure " + name + " already exists");
  database.Execute("insert into main.kestrune_procedures(name, user_id, definition) values (?, ?, ?)", name,
                   ownerId, procedure.GetText());
}

void RemoveProcedure(SqliteDatabase& database, const StoredProcedure& procedure) {
  if (procedure.native) throw Error(Code::PermissionDenied, procedure.name + " is built in");
  database.Execute("delete from main.kestrune_procedures where id = ?", procedure.id - kLastBuiltInId);
}

}  // namespace embedded
