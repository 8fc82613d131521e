#pragma once

/// Names read out of SQL text. Lists are joined with ";", and a text without the clause gives empty ones.

#include <string>
#include <string_view>

namespace kestrune {

/// The first table of the first FROM outside brackets, without its owner, its quotes and brackets of its own.
/// There is none when that FROM begins with a derived table, a join in brackets or a procedure, or names a
/// common table expression.
std::string ZelGetTableNameFromSQL(std::string_view sql);

/// The columns of the first ORDER BY without their qualifiers, and in `directions` "ASC" or "DESC" for each.
std::string ZelGetOrderByFromSQL(std::string_view sql, std::string& directions);

/// The names of the parameters that are written with a colon.
std::string ZelGetParamsFromSQL(std::string_view sql);

}  // namespace kestrune
