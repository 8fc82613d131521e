#pragma once

/// What a dataset reads from its SQL text. Nothing inside a literal, a quoted name or a comment counts.

#include <string>
#include <string_view>

namespace kestrune {

class TVeluneParams;

/// Without the blanks at its end, and then without the semicolons there.
std::string_view TrimSQL(std::string_view sql);

/// Adds a parameter to `params`, when that is given, for each `:name` or `:"quoted name"`, and makes one
/// colon of two. A name ends only at a blank, a line break, ")", "," or ";", so the name in `:a+1` is "a+1".
void CreateParams(TVeluneParams* params, std::string& sql);

/// Whether the statement's own ORDER BY begins with just that result column and direction. A qualified name
/// doesn't count, since it may be another table's column.
bool IsSortedBy(std::string_view sql, std::string_view column, bool descending);

struct TOwnedName {
  std::string Owner;  ///< Empty when there is none.
  std::string Name;
};

/// Splits "owner.name" at its first point.
TOwnedName SplitOwner(std::string_view name);

}  // namespace kestrune
