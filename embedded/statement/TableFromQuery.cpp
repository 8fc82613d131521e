/*
 * Carries out `create table ... as` inside one savepoint: it runs the query, creates a table from
 * the columns of the result, then inserts the rows one by one. The SQL for the last two steps is
 * put together as text and run by `SqlStatement`, so it passes the same checks as a user's own.
 */
#include "embedded/statement/TableFromQuery.h"

#include <algorithm>

#include "embedded/statement/SqlStatement.h"

namespace embedded {
namespace {

/// The least that a computed decimal gets: a sum has more digits than the column that it takes its type from.
constexpr int kComputedDigits = 30;

std::string ColumnDefinitions(const Translation& query) {
  std::string list;
  for (std::size_t i = 0; i < query.columns.size(); ++i) {
    DataType type = query.columns[i].type;
    // Without `base` the origins are unknown, and every column counts as computed. A computed
    // decimal of length 10 then gets 30, one of 38 keeps 38, and one of length 0 is left alone.
    const bool computed = !query.base || query.base->origins[i].empty();
    if (computed && type.domain == Domain::Decimal && type.length > 0)
      type.length = std::max(type.length, kComputedDigits);
    list.append(i > 0 ? ", " : "").append(QuoteName(query.columns[i].name));
    if (!type.Is(Family::Any)) list.append(" ").append(type.ToString());
  }
  return list;
}

class TableFromQuery final : public Statement {
 public:
  TableFromQuery(std::string_view head, std::string table, TokenSpan query)
      : FHead(head), FTable(std::move(table)), FQuery(query, Form::Statement) {}

  Description Describe(const Execution& execution) override {
    FQuery.Compile(execution);
    return {};
  }

  Outcome Run(const Execution& execution) override {
    execution.Change([&] {
      Savepoint savepoint(execution.connection);
      // First the query, since the new table may hide one that it reads.
      Results results;
      FQuery.Run(execution, results);
      // Known only after the run. If the query wrote something, as one with `returning` can, the
      // exception leaves the savepoint unkept and the change is undone.
      if (results.GetCount() == 0 || FQuery.Writes())
        throw Error(Code::Syntax, "Syntax error: \"as\" needs a query");
      if (Create(execution, *results[0].query)) Fill(execution, results[0]);
      savepoint.Keep();
    });
    return {};
  }

 private:
  /// False when `if not exists` has found the table.
  bool Create(const Execution& execution, const Translation& query) const {
    // An unchanged version means that `if not exists` found a table, which must not be filled.
    const int before = execution.schema.Refresh();
    const SqlText create(FHead + "(" + ColumnDefinitions(query) + ")");
    SqlStatement(create.GetTokens()).Run(execution);
    return execution.schema.Refresh() != before;
  }

  // Takes its own copy of `execution`, to point `inputs` at `row`. Each `Read` overwrites that row
  // in place, so one insert serves for all rows; three columns give `?, ?, ?`.
  void Fill(Execution execution, ResultSet& set) const {
    std::string marks = "?";
    for (std::size_t i = 1; i < set.query->columns.size(); ++i) marks += ", ?";
    const SqlText text("insert into " + FTable + " values (" + marks + ")");
    SqlStatement insert(text.GetTokens());
    std::vector<Value> row(set.rows.GetWidth());
    execution.inputs = row;
    for (std::size_t i = 0; i < set.rows.GetCount(); ++i) {
      set.rows.Read(i, row);
      insert.Run(execution);
    }
  }

  std::string FHead;  ///< All before `as`.
  std::string FTable;
  Query FQuery;
};

}  // namespace

std::unique_ptr<Statement> ParseTableFromQuery(TokenReader& reader) {
  reader.Accept("if not exists");
  const QualifiedName name = reader.ExpectQualifiedName();
  const std::string_view head = SourceOf(reader.Since(0));
  if (!reader.Accept("as")) return nullptr;
  if (!reader.Peek().IsAny("select values with")) reader.Fail();
  // The database is spelled out for the insert, because SQLite looks up a bare name among
  // temporary tables first.
  const bool temporary = !reader.At(1).Is("table") || SameName(name.owner, "temp");
  return std::make_unique<TableFromQuery>(head, (temporary ? "temp." : "main.") + QuoteName(name.name),
                                          reader.TakeRest());
}

}  // namespace embedded
