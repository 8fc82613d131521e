#pragma once

/// The procedures of a database: those stored in its file, and the built-in ones.

#include <string>
#include <vector>

#include "embedded/procedure/Procedure.h"

namespace embedded {

struct StoredProcedure {
  std::int64_t id = 0;
  std::int64_t ownerId = 0;
  std::string name;
  std::string text;
  NativeBody native = nullptr;
};

/// Adds the table of procedures to a database that lacks it.
void CreateProcedureTable(SqliteDatabase& database);

/// All of them, or all owners' procedures of one name.
std::vector<StoredProcedure> ListProcedures(SqliteDatabase& database,
                                            std::optional<std::string_view> name = {});

/// Without an owner in the name it is the user's own, or else the one made first. Throws when there is none.
StoredProcedure FindProcedure(Connection& connection, const QualifiedName& name);

/// These are changes. The name of a built-in procedure is taken for every owner.
void AddProcedure(SqliteDatabase& database, std::int64_t ownerId, const Procedure& procedure);
void RemoveProcedure(SqliteDatabase& database, const StoredProcedure& procedure);

}  // namespace embedded
