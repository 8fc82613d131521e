/*
 * Walks queries token by token, collecting the type, nullability and origin of their result
 * columns while noting the few edits that SQLite needs. `Query` is the entry: it reads any `with`
 * clause, then the selects joined by set operators, then the order and limit. `Select` moves the
 * reader back and forth, since a select list can be resolved only once its sources are in the
 * scope. The common tables form a stack shared by the whole descent, and whoever adds to it must
 * cut it back to the former size. `FDepth` tells the outermost query, whose `into` names
 * variables, from nested ones.
 */
#include <algorithm>

#include "embedded/sql/Inference.h"
#include "embedded/sql/Translator.h"
#include "embedded/values/Variables.h"

namespace embedded {
namespace {

// Names stay those of the first select, as in SQLite. If the counts differ, say 3 and 2, the third
// column is left as it is, and the mismatch is SQLite's to report.
void Merge(std::vector<Column>& columns, const std::vector<Column>& others) {
  for (std::size_t i = 0; i < std::min(columns.size(), others.size()); ++i) {
    columns[i].type = CommonType(columns[i].type, others[i].type);
    columns[i].nullable |= others[i].nullable;
  }
}

/// Gives a common table the columns of its query, under the names that it has declared.
void Define(Source& table, const std::vector<Column>& columns) {
  // Taken before the resize, which would hide how many names were declared: `t(a)` over a query of
  // `x, y` yields `a, y`. On a second call for the same table the names are already there, so only
  // types and nullability change.
  const std::size_t named = table.columns.size();
  table.columns.resize(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i)
    table.columns[i] = {
        {i < named ? table.columns[i].name : columns[i].name, columns[i].type, columns[i].nullable}};
}

/// What the rounds of a recursion may make of the columns that it starts with.
std::vector<Column> Unlimited(std::vector<Column> columns) {
  for (Column& column : columns) {
    // Each round may lengthen a text: a recursion that starts with 'a' and goes on with `x || 'b'`
    // outgrows the one character of its first row.
    if (column.type.IsText()) column.type = DataType::Text(0, column.type.Is(Family::UnicodeText));
    column.nullable = true;
  }
  return columns;
}

// A generated column counts as an expression here, so it gets an empty origin.
std::string OriginOf(const TableColumn* column) { return column && !column->generated ? column->name : ""; }

}  // namespace

Translator::QueryInfo Translator::Query(const Scope* outer, bool definesCommonTable) {
  const Nesting nesting(FDepth);
  const std::size_t outerTables = FCommonTables.size();
  CommonTables(outer);

  Scope scope{outer};
  QueryInfo query = Select(scope);
  // This must come between the first select and the next, since a recursive one reads the table's
  // columns. The table is the last one below this query's own common tables, hence `outerTables -
  // 1`; an index still holds after the vector has grown.
  if (definesCommonTable) Define(FCommonTables[outerTables - 1], Unlimited(query.columns));
  while (FReader.Accept("union all") || FReader.Accept("union") || FReader.Accept("except") ||
         FReader.Accept("intersect")) {
    Scope next{outer};
    Merge(query.columns, Select(next).columns);
    // A row of a combined query can no longer be traced to one row of one table.
    query.plain.reset();
  }
  // The order by sees the sources and aliases of the first select, whose scope is still filled.
  OrderAndLimit(scope);
  FCommonTables.resize(outerTables);
  return query;
}

void Translator::CommonTables(const Scope* outer) {
  if (!FReader.Accept("with")) return;
  FReader.Accept("recursive");
  // Without this level, the query of a common table that `Statement` reads would run at depth 1,
  // and `Into` would take its `into` for the statement's own.
  const Nesting nesting(FDepth);
  do {
    // The table is listed before its query is read, so that the query can name it recursively. The
    // reference must not be used after `Query`, which may add tables and so move the vector's
    // elements.
    Source& table = FCommonTables.emplace_back(Source{FReader.ExpectName()});
    for (std::string& name : NameList()) table.columns.push_back({{std::move(name)}});
    // Passes over `as` and a hint such as `not materialized`.
    FReader.TakeUntil("(");
    FReader.Expect("(");
    const QueryInfo query = Query(outer, true);
    // `Query` has dropped its own common tables again, so the last one is this table. Its
    // provisional columns now give way to the final ones.
    Define(FCommonTables.back(), query.columns);
    FReader.Expect(")");
  } while (FReader.Accept(","));
}

Translator::QueryInfo Translator::Select(Scope& scope) {
  if (FReader.Accept("values")) return {Values(scope)};
  FReader.Expect("select");
  const bool distinct = FReader.Accept("distinct");
  FReader.Accept("all");

  // The list is read after the sources that it draws on.
  const std::size_t listStart = Position();
  SkipSelectList();
  Into();
  if (FReader.Accept("from")) Sources(scope);
  const std::size_t fromEnd = Position();
  FReader.SetPosition(listStart);
  SelectList list = ResultColumns(scope);
  const std::size_t listEnd = Position();
  // The reader is about to jump to the end of the from clause. In `select a b c from t`, `b` is
  // the alias and `c` is left over; without this test it would be passed over unseen.
  if (!FReader.AtEnd() && !FReader.Peek().Is(")") && !FReader.Peek().IsAny(kAfterSelectList)) FReader.Fail();
  FReader.SetPosition(fromEnd);

  // An alias must not hide a variable from the clause that, by the standard, comes before the list.
  for (const Column& alias : list.aliases)
    if (!FVariables || !FVariables->Find(alias.name)) scope.aliases.columns.push_back({alias});
  if (FReader.Accept("where")) Expression(scope);
  // From here on every alias is visible, also one that shares its name with a variable, and it
  // stays so for the order by that `Query` reads with this scope.
  scope.aliases = Source::Of("", list.aliases);
  const bool grouped = FReader.Accept("group by");
  if (grouped) Expressions(scope);
  if (FReader.Accept("having")) Expression(scope);
  if (FReader.Accept("window")) {
    do {
      FReader.ExpectName();
      FReader.Expect("as");
      Window(scope);
    } while (FReader.Accept(","));
  }

  QueryInfo query{std::move(list.columns)};
  if (scope.aggregates && !grouped)  // It gives a row even for no rows.
    for (std::size_t i = 0; i < query.columns.size(); ++i)
      query.columns[i].nullable |= !list.origins[i].empty();
  const Table* table = scope.sources.size() == 1 ? scope.sources[0].table : nullptr;
  // Grouping, distinct and aggregates break the match of one result row to one table row. A window
  // function would give another value when its row is read alone. A where clause does no harm, as
  // `KeepBaseTable` leaves it out.
  if (table && !table->key.empty() && !distinct && !grouped && !scope.aggregates && !scope.windows)
    query.plain = {scope.sources[0], std::move(list.origins), listEnd, fromEnd};
  return query;
}

std::vector<Column> Translator::Values(Scope& scope) {
  std::vector<Column> columns;
  do {
    FReader.Expect("(");
    std::vector<Column> row;
    for (const Operand& value : Expressions(scope))
      row.push_back({"column" + std::to_string(row.size() + 1), value.type, value.nullable});
    FReader.Expect(")");
    // The first row sets the number of columns; later rows only widen types and nullability.
    if (columns.empty()) columns = row;
    Merge(columns, row);
  } while (FReader.Accept(","));
  return columns;
}

void Translator::SkipSelectList() {
  // In `select distinct from t` the list is empty and the `distinct` before `from` is the select's
  // own. Comparing with `start` keeps that `from` out of the list.
  const std::size_t start = Position();
  // The only "from" within the list is that of "is distinct from".
  do {
    FReader.TakeUntil(kAfterSelectList);
  } while (Position() > start && FReader.At(Position() - 1).Is("distinct") && FReader.Accept("from"));
}

Translator::SelectList Translator::ResultColumns(Scope& scope) {
  SelectList list;
  do {
    const std::size_t first = Position();
    // Counts the tokens before a possible asterisk: 0 for `*`, 2 for `t.*`, 4 for `owner.t.*`.
    // Only looks ahead, so `t.a` is still read whole as an expression.
    std::size_t star = 0;
    while (FReader.Peek(star).IsName() && FReader.Peek(star + 1).Is(".")) star += 2;
    if (FReader.Peek(star).Is("*")) {
      // SQLite takes just one name before `.*`, so the owner and its dot go.
      if (star > 2) FRewriter.Erase({first, first + 1});
      const std::string qualifier = star > 0 ? FReader.Peek(star - 2).Unquoted() : "";
      FReader.SetPosition(first + star + 1);
      for (const Source& source : scope.sources) {
        if (star > 0 && !SameName(source.name, qualifier)) continue;
        for (const TableColumn& column : source.columns) {
          // After `a join b using (id)`, `*` shows `id` once, from `a`, while `b.*` still shows
          // it.
          if (column.hidden || (star == 0 && std::ranges::count(source.joined, column.name) > 0)) continue;
          list.columns.push_back(column);
          list.origins.push_back(OriginOf(&column));
        }
      }
    } else {
      const Operand value = Expression(scope);
      // Must be taken before the alias is read, or the text would include it: `a + 1 as b` has the
      // source `a + 1`.
      const std::string name =
          value.column ? value.column->name : std::string(SourceOf(FReader.Since(first)));
      const std::optional<std::string> alias = Alias();
      // SQLite would name the column after the parameter that stands for the variable, so that an outer
      // query could not find it by the variable's name.
      if (const Parameter* parameter = FRewriter.FindParameter(value.range);
          !alias && parameter && !parameter->variable.empty())
        FRewriter.Append(value.range.last, " as " + QuoteName(parameter->variable));
      list.columns.push_back({alias.value_or(name), value.type, value.nullable});
      if (alias) list.aliases.push_back(list.columns.back());
      list.origins.push_back(OriginOf(value.column));
    }
  } while (FReader.Accept(","));
  return list;
}

void Translator::Into() {
  const std::size_t first = Position();
  // `Query` has already counted itself, so depth 1 is the outermost query. The clause is erased
  // because SQLite's select has none.
  if (FDepth > 1 || !FVariables || !FReader.Accept("into")) return;
  do FResult.into.push_back(FReader.ExpectName());
  while (FReader.Accept(","));
  FRewriter.Erase(Since(first));
}

void Translator::Window(Scope& scope) {
  FReader.Expect("(");
  // Passes over the name of a base window, as in `(w order by a)`.
  FReader.TakeUntil("partition order rows range groups");
  if (FReader.Accept("partition by")) Expressions(scope);
  if (FReader.Accept("order by")) Ordering(scope);
  // The frame is passed over token by token, except for host variables, which go through `Primary`
  // like other operands.
  while (!FReader.Accept(")")) {
    if (FReader.Peek().kind == Token::Kind::HostVariable)
      Primary(scope);
    else
      FReader.Skip();
  }
}

void Translator::Ordering(Scope& scope) {
  do {
    Expression(scope);
    if (!FReader.Accept("asc")) FReader.Accept("desc");
    if (!FReader.Accept("nulls first")) FReader.Accept("nulls last");
  } while (FReader.Accept(","));
}

void Translator::OrderAndLimit(Scope& scope) {
  if (FReader.Accept("order by")) Ordering(scope);
  // A list, because SQLite also accepts `limit 10, 5`.
  if (FReader.Accept("limit")) Expressions(scope);
  if (FReader.Accept("offset")) Expression(scope);
}

}  // namespace embedded
