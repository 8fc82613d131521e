#pragma once

#include "embedded/catalogue/Schema.h"

namespace embedded {

/// Adds `dummy` and the catalogue tables, whose owner is `sys`. They store nothing, and are made from the
/// real schema whenever they are read. `schema` must live for as long as statements are run.
void AddCatalogue(SqliteDatabase& database, Schema& schema);

}  // namespace embedded
