#include "embedded/sql/Scope.h"

namespace embedded {

Source Source::Of(std::string name, const Table* table) {
  return {std::move(name), table ? table->columns : std::vector<TableColumn>(), table};
}

Source Source::Of(std::string name, const std::vector<Column>& columns) {
  Source source{std::move(name)};
  for (const Column& column : columns) source.columns.push_back({column});
  return source;
}

const TableColumn* Source::Find(std::string_view column) const {
  for (const TableColumn& candidate : columns)
    if (SameName(candidate.name, column)) return &candidate;
  static const TableColumn rowNumber{{"rowid", {Domain::BigInt}}, false, true};
  return table && Token{.text = column}.IsAny("rowid _rowid_ oid") ? &rowNumber : nullptr;
}

void Source::AllowNulls() {
  for (Column& column : columns) column.nullable = true;
}

const TableColumn* Scope::Find(std::string_view qualifier, std::string_view column) const {
  for (const Source& source : sources)
    if (qualifier.empty() || SameName(source.name, qualifier))
      if (const TableColumn* found = source.Find(column)) return found;
  if (const TableColumn* found = qualifier.empty() ? aliases.Find(column) : nullptr) return found;
  return outer ? outer->Find(qualifier, column) : nullptr;
}

}  // namespace embedded
