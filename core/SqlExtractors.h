#pragma once

/// Names read out of SQL text. Lists are joined with ";", and a text without the clause gives empty ones.

#include <string>
#include <string_view>

namespace kestrune {

/// The first table after the first FROM, without its owner and its quotes.
std::string ZelGetTableNameFromSQL(std::string_view sql);

/// The columns of the first ORDER BY without their qualifiers, and in `directions` "ASC" or "DESC" for each.
std::string ZelGetOrderByFromSQL(std::string_view sql, std::string& directions);

/// The names of the parameters that are written with a colon.
std::string ZelGetParamsFromSQL(std::string_view sql);

}  // namespace kestrune
