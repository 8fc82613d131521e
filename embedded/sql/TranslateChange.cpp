/// Insert, update and delete. Every value on its way into a column is converted to the column's declared
/// type, since SQLite would store anything anywhere.

#include "embedded/sql/Functions.h"
#include "embedded/sql/Translator.h"

namespace embedded {
namespace {

// The result has one entry for each name, in the same order, so a target's position matches that
// of its value. A name that the table lacks becomes a column of that name alone, with no type read
// for it.
std::vector<Column> ColumnsNamed(const Source& table, const std::vector<std::string>& names) {
  std::vector<Column> columns;
  for (const std::string& name : names) {
    const Column* column = table.Find(name);
    columns.push_back(column ? *column : Column{name});
  }
  return columns;
}

}  // namespace

void Translator::Insert(Scope& scope) {
  Target(scope);
  std::vector<Column> targets = ColumnsNamed(scope.sources[0], NameList());
  // Without a list of names, values go by position to the columns that can be written. In a table
  // of a, b and c where b is generated, `values (1, 2)` fills a and c.
  if (targets.empty())
    for (const TableColumn& column : scope.sources[0].columns)
      if (!column.generated && !column.hidden) targets.push_back(column);

  if (FReader.Accept("values")) {
    // A row of values cannot see the table it goes into, but within a trigger it can still reach
    // `new` and `old` through the outer scope.
    Scope withoutTarget{scope.outer};
    do StoredRow(withoutTarget, targets);
    while (FReader.Accept(","));
  } else if (!FReader.Accept("default values")) {
    StoredQuery(scope.outer, targets);
  }

  // Only the copy gains `excluded`, whose columns have the table's own types. The table stays the
  // first source, where `Assignments` looks for its targets.
  Scope conflict = scope;
  conflict.sources.push_back({"excluded", scope.sources[0].columns});
  while (FReader.Accept("on conflict")) {
    if (FReader.Accept("(")) {
      Ordering(conflict);
      FReader.Expect(")");
    }
    if (FReader.Accept("where")) Expression(conflict);
    if (FReader.Accept("do nothing")) continue;
    FReader.Expect("do update set");
    Assignments(conflict);
    if (FReader.Accept("where")) Expression(conflict);
  }
}

/// An update or a delete.
void Translator::Update(Scope& scope) {
  Target(scope);
  if (FReader.Accept("set")) {
    // An assignment may name a table of the `from` that follows it, as in `set a = s.b from s`. So
    // the sources are read first, then the reader goes back for the assignments and jumps over the
    // `from`, which is already translated.
    const std::size_t start = Position();
    SkipSelectList();
    if (FReader.Accept("from")) Sources(scope);
    const std::size_t end = Position();
    FReader.SetPosition(start);
    Assignments(scope);
    if (FReader.Peek().Is("from")) FReader.SetPosition(end);
  }
  if (FReader.Accept("where")) Expression(scope);
  // Drops the sources of the `from`, so that whoever reads on with this scope sees the changed
  // table alone.
  scope.sources.resize(1);
}

/// From the statement's first word to the table that it changes.
void Translator::Target(Scope& scope) {
  const Token& verb = FReader.Next();
  if (FReader.Accept("or")) FReader.Next();
  if (!verb.Is("update")) FReader.Expect(verb.Is("delete") ? "from" : "into");
  Source& table = scope.sources.emplace_back(TableName());
  if (FReader.Accept("as")) table.name = FReader.ExpectName();
  if (FReader.Accept("indexed by")) FReader.ExpectName();
  FReader.Accept("not indexed");
}

void Translator::Assignments(Scope& scope) {
  do {
    std::vector<std::string> names = NameList();
    if (names.empty()) names.push_back(FReader.ExpectName());
    const std::vector<Column> targets = ColumnsNamed(scope.sources[0], names);
    FReader.Expect("=");
    // A single target takes any expression, a subquery included, and that is converted as a whole.
    // Only lists of several names need a query or a row matched to them column by column.
    if (targets.size() == 1) {
      Store(Expression(scope), targets[0]);
    } else if (AtQuery(1)) {
      FReader.Expect("(");
      StoredQuery(&scope, targets);
      FReader.Expect(")");
    } else {
      StoredRow(scope, targets);
    }
  } while (FReader.Accept(","));
}

void Translator::StoredRow(Scope& scope, const std::vector<Column>& targets) {
  FReader.Expect("(");
  const std::vector<Operand> values = Expressions(scope);
  FReader.Expect(")");
  // Stops at the shorter of the two lists, so a surplus value stays as written.
  for (std::size_t i = 0; i < values.size() && i < targets.size(); ++i) Store(values[i], targets[i]);
}

void Translator::StoredQuery(const Scope* outer, const std::vector<Column>& targets) {
  const std::size_t first = Position();
  const Nesting noInto(FDepth);
  const bool matches = Query(outer).columns.size() == targets.size();  // If not, SQLite reports it.
  // Without known targets, `MapRows` would write an empty list of columns.
  if (matches && !targets.empty()) MapRows(Since(first), kConvertFunction, targets);
}

void Translator::Store(const Operand& value, const Column& target) {
  // A parameter gets no call around it. It notes the column it is stored in instead, and other
  // values are wrapped in the text itself.
  if (Parameter* parameter = FRewriter.FindParameter(value.range)) {
    parameter->partner = target;
    parameter->stored = true;
  } else if (value.type.domain != Domain::Null && !target.type.Is(Family::Any)) {
    Apply(kConvertFunction, value.range, target);
  }
}

}  // namespace embedded
