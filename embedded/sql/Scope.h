#pragma once

/// What the names in an expression can refer to.

#include <string>
#include <vector>

#include "embedded/catalogue/Schema.h"

namespace embedded {

/// A table, view or subquery under the name that a statement gives it.
struct Source {
  std::string name;
  std::vector<TableColumn> columns;
  const Table* table = nullptr;
  std::vector<std::string> joined;  ///< Columns that a bare `*` gives from an earlier source instead.

  /// Without columns when there is no `table`; SQLite will then report it.
  static Source Of(std::string name, const Table* table);
  static Source Of(std::string name, const std::vector<Column>& columns);

  const TableColumn* Find(std::string_view column) const;
  /// For the side of an outer join that may be missing.
  void AllowNulls();
};

/// The names of one select or change, inside those of the statement around it.
struct Scope {
  const Scope* outer = nullptr;
  std::vector<Source> sources;
  Source aliases;  ///< Those of the select list, which the later clauses may use.
  bool aggregates = false;
  bool windows = false;

  /// The innermost column of that name, in the source named `qualifier` if that is not empty.
  const TableColumn* Find(std::string_view qualifier, std::string_view column) const;
};

}  // namespace embedded
