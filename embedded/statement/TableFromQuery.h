#pragma once

#include "embedded/statement/Statement.h"

namespace embedded {

/// `create table name as query`, from after the word `table`. None for a table with a list of columns.
/// SQLite would keep neither the types nor the collations of the query's columns.
std::unique_ptr<Statement> ParseTableFromQuery(TokenReader& reader);

}  // namespace embedded
