/*
 * Runs a statement through one `Query`, on a path chosen by the statement's first word and by what
 * its compiling found. Definitions, and data statements that write, go through
 * `Execution::Change`, while the others run the query directly. Result sets go to the caller's
 * results, and the first row also to `outputs` if given, but the row of a statement with `into`
 * goes to variables.
 */
#include "embedded/statement/SqlStatement.h"

#include "embedded/catalogue/RowNumbers.h"
#include "embedded/values/HostValues.h"

namespace embedded {
namespace {

std::vector<Value> FirstRow(ResultSet& set) {
  std::vector<Value> row(set.rows.GetWidth());
  set.rows.Read(0, row);
  return row;
}

Outcome GiveFirstRow(ResultSet& set, esql::Tsqlda* outputs) {
  if (set.rows.GetCount() == 0) return {Code::NoRow};
  const std::vector<Column>& columns = set.query->columns;
  WriteRow(EntriesOf(outputs, columns.size()), FirstRow(set), columns, Cutting::Never);
  return {Code::Ok, 1};
}

}  // namespace

SqlStatement::SqlStatement(TokenSpan tokens)
    : FQuery(tokens, Form::Statement), FRole(RoleOf(TokenReader(tokens).Peek())) {}

SqlStatement::Role SqlStatement::RoleOf(const Token& verb) {
  if (verb.IsAny("create alter drop analyze reindex")) return Role::Definition;
  if (verb.IsAny("savepoint release rollback")) return Role::Savepoint;
  return verb.IsAny("pragma vacuum explain") ? Role::Maintenance : Role::Data;
}

Description SqlStatement::Describe(const Execution& execution) {
  const Translation& translation = FQuery.Compile(execution);
  return translation.into.empty() ? Description{.columns = translation.columns} : Description{};
}

// Variables of the SQL itself have no entry here and are passed over. A host variable used more
// than once ends up with the type of its last use.
void SqlStatement::DescribeInputs(const Execution& execution, std::span<Input> inputs) {
  for (const Parameter& parameter : FQuery.GetTranslation(execution).parameters)
    if (parameter.variable.empty()) inputs[parameter.hostVariable].type = parameter.partner.type;
}

Outcome SqlStatement::Run(const Execution& execution) {
  if (FRole == Role::Definition) return RunDefinition(execution);
  // SQLite would take a savepoint for the start of a transaction of its own.
  if (FRole == Role::Savepoint) execution.connection.BeginWrite();
  // This must come before `Writes()`, which holds for a compiled statement only: `GetTranslation`
  // compiles when there is none yet.
  if (!FQuery.GetTranslation(execution).into.empty()) return SelectInto(execution);
  if (FRole != Role::Data || !FQuery.Writes()) return RunQuery(execution);
  return RunChange(execution);
}

Outcome SqlStatement::RunDefinition(const Execution& execution) {
  execution.Change([&] { Define(execution); });
  return {};
}

Outcome SqlStatement::RunChange(const Execution& execution) {
  Outcome outcome;
  execution.Change([&] {
    // With outputs, as for an insert with `returning`, the row is delivered after the change is
    // made. If the delivery throws, `Keep` is not reached and the savepoint takes the change back.
    std::optional<Savepoint> untilDelivered;
    if (execution.outputs) untilDelivered.emplace(execution.connection);
    outcome = RunQuery(execution);
    if (untilDelivered) untilDelivered->Keep();
  });
  return {outcome.code, sqlite3_changes(execution.connection.GetDatabase().Get())};
}

inline Outcome SqlStatement::RunQuery(const Execution& execution) {
  FQuery.Run(execution, execution.results);
  const bool wanted = execution.outputs && execution.results.GetCount() > 0;
  return wanted ? GiveFirstRow(execution.results[0], execution.outputs) : Outcome{};
}

// The rows stay in a local `Results`, so the caller sees no result set. A wrong number of
// variables is reported even when no row is found: two names for three columns throw before the
// rows are counted.
Outcome SqlStatement::SelectInto(const Execution& execution) {
  Results results;
  FQuery.Run(execution, results);
  ResultSet& set = results[0];
  const std::vector<std::string>& names = set.query->into;
  if (names.size() != set.query->columns.size())
    throw Error(Code::Syntax, "Syntax error: \"into\" needs one variable for each column");
  if (set.rows.GetCount() == 0) return {Code::NoRow};
  if (set.rows.GetCount() > 1) throw Error(Code::TooManyRows);
  const std::vector<Value> row = FirstRow(set);
  for (std::size_t i = 0; i < names.size(); ++i) execution.variables.Get(names[i]).Assign(row[i]);
  return {Code::Ok, 1};
}

/// Runs with the write lock held, so the schema is as compiled.
void SqlStatement::Define(const Execution& execution) {
  const std::optional<Definition> definition = FQuery.Compile(execution).definition;
  // Opened before the schema is told of the definition, so that whatever the notes write to the
  // database goes back too if SQLite then refuses the statement.
  Savepoint savepoint(execution.connection);
  if (definition) {
    const std::string& name = definition->table.name;
    switch (definition->kind) {
      case Definition::Kind::Create:
        execution.schema.NoteCreated(name, execution.OwnerOfNew(definition->table));
        break;
      case Definition::Kind::Rename: execution.schema.NoteRenamed(name, definition->newName); break;
      case Definition::Kind::Drop: execution.schema.NoteDropped(name); break;
    }
  }
  FQuery.Run(execution, execution.results);
  // Asked after the run, since the new table does not exist before it. An exception here still
  // undoes the definition, as the savepoint is kept last.
  if (const std::string& table = FQuery.GetTranslation(execution).newTable; !table.empty())
    WatchRowNumbers(execution.schema, table);
  savepoint.Keep();
}

}  // namespace embedded
