#include "embedded/statement/Query.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "embedded/values/Convert.h"
#include "embedded/values/SqliteValues.h"

namespace embedded {
namespace {

/// Each attempt follows a change of the schema that another connection has just made.
constexpr int kMostAttempts = 25;

/// The run of a compiled program at which its steps are looked at.
constexpr int kRunOfTheLook = 2;

/// Where the translation did not know the columns, as for a pragma, SQLite's word is all there is.
void CompleteColumns(Translation& translation, const SqliteStatement& statement) {
  std::vector<std::string> names = ColumnNames(statement);
  if (const std::size_t count = names.size() - translation.keyColumns; count != translation.columns.size()) {
    translation.base.reset();
    translation.columns.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const char* declared = sqlite3_column_decltype(statement.Get(), static_cast<int>(i));
      translation.columns.push_back({names[i], DataType::Parse(declared ? declared : "")});
    }
  }
  if (translation.base) translation.base->rowNames = std::move(names);
}

/// Whether a read's program gives a row at most, as one that reads a table's row by its key does: it runs
/// straight through, every jump going forward, and has one place where it gives a row. Only steps known to
/// take no turn back count; any other, as of a loop, a subroutine or a virtual table, is taken to give more.
bool GivesOneRowAtMost(SqliteDatabase& database, const SqliteStatement& statement) {
  // Those that jump go to the address in their second operand; for the others it is no address.
  static constexpr std::string_view kJumpingForward[] = {
      "SeekRowid", "NotExists", "MustBeInt", "IsNull", "NotNull", "If", "IfNot",
      "Eq",        "Ne",        "Lt",        "Le",     "Gt",      "Ge", "Once"};
  static constexpr std::string_view kStraight[] = {
      "OpenRead",  "Variable", "Rowid",    "Column", "RealAffinity", "ResultRow", "Halt",     "Transaction",
      "TableLock", "Integer",  "Int64",    "Real",   "String8",      "Null",      "Copy",     "SCopy",
      "Affinity",  "Noop",     "Function", "Concat", "Add",          "Subtract",  "Multiply", "Cast"};
  const auto isAny = [](std::string_view opcode, std::span<const std::string_view> names) {
    return std::ranges::find(names, opcode) != names.end();
  };
  constexpr int kOpcode = 1;
  constexpr int kTarget = 3;

  if (!sqlite3_stmt_readonly(statement.Get())) return false;
  try {
    SqliteStatement program = database.Prepare(std::string("explain ") + sqlite3_sql(statement.Get()));
    // It begins by jumping to where it takes its locks, which ends it by going back to its second step.
    if (!program.Step() || program.GetText(kOpcode) != "Init") return false;
    const std::int64_t locks = program.GetInteger(kTarget);
    int rows = 0;
    bool halted = false;
    for (std::int64_t address = 1; program.Step(); ++address) {
      const std::string_view opcode = program.GetText(kOpcode);
      const std::int64_t target = program.GetInteger(kTarget);
      // What comes before the locks must end there, and jump no further.
      if (address == locks && !halted) return false;
      if (address >= locks && opcode == "Goto" && target == 1) return rows <= 1 && !program.Step();
      const bool toError = opcode == "MustBeInt" && target == 0;
      if (isAny(opcode, kJumpingForward) && !toError &&
          (target <= address || target >= locks || address >= locks))
        return false;
      if (!isAny(opcode, kJumpingForward) && !isAny(opcode, kStraight)) return false;
      halted = opcode == "Halt";
      rows += opcode == "ResultRow" ? 1 : 0;
    }
  } catch (const Error&) {
  }
  return false;
}

}  // namespace

const Translation& Query::Compile(const Execution& execution) {
  // The second look also tells whether the schema has changed in the middle of the work.
  for (int version = execution.schema.Refresh(); !FStatement || version != FSchemaVersion;
       version = execution.schema.Refresh()) {
    execution.connection.CheckInterrupt();
    CompileAnew(execution);
    FSchemaVersion = version;
  }
  return *FTranslation;
}

void Query::CompileAnew(const Execution& execution) {
  FStatement = {};
  Translation translation = Translate(FTokens, FForm, execution.schema, &execution.variables);
  SqliteStatement statement = execution.Compile(translation.sql);
  if (!statement ||
      std::cmp_not_equal(sqlite3_bind_parameter_count(statement.Get()), translation.parameters.size()))
    throw Error(Code::Syntax, "Syntax error: a variable stands where none can");
  CompleteColumns(translation, statement);
  FBuffers.resize(translation.parameters.size());
  FRuns = 0;
  FAtMostOneRow = false;
  FDirectInputs.clear();
  for (const Parameter& use : translation.parameters) {
    if (!use.variable.empty())
      FDirectInputs.emplace_back();
    else if (use.stored)
      FDirectInputs.push_back(DirectInput{use.hostVariable, StoredForm(use.partner.type)});
    else
      FDirectInputs.push_back(DirectInput{use.hostVariable, std::nullopt});
  }
  FTranslation = std::make_shared<Translation>(std::move(translation));
  FWrites = sqlite3_stmt_readonly(statement.Get()) == 0;
  FStatement = std::move(statement);
}

inline Value Query::ParameterValue(const Execution& execution, std::size_t parameter) {
  const Parameter& use = FTranslation->parameters[parameter];
  const Value value = use.variable.empty() ? execution.inputs[use.hostVariable]
                                           : execution.variables.Get(use.variable).value.Get();
  if (use.stored) return ToStored(value, use.partner.type, use.partner.name, FBuffers[parameter]);
  return ToComparable(value, use.partner.type, FBuffers[parameter]);
}

/// A statement that goes on running after the call needs copies of the values, which live only as long as it.
inline void Query::Bind(const Execution& execution, std::size_t parameter, bool copied) {
  const std::optional<DirectInput>& direct = FDirectInputs[parameter];
  const Value* const input = direct ? &execution.inputs[direct->hostVariable] : nullptr;
  BindValue(FStatement, static_cast<int>(parameter + 1),
            input && direct->Takes(*input) ? *input : ParameterValue(execution, parameter), copied);
}

/// Takes the first step, which is the one that finds the schema changed.
inline bool Query::Start(const Execution& execution) {
  for (int attempt = 1;; ++attempt) {
    const std::size_t parameters = GetTranslation(execution).parameters.size();
    std::size_t bound = 0;
    try {
      for (; bound < parameters; ++bound) Bind(execution, bound, execution.streamed);
      return FStatement.Step();
    } catch (const Error& error) {
      // A value that did not fit its column may fit the column as it is now.
      const bool outdated = bound < parameters ? execution.schema.Refresh() != FSchemaVersion
                                               : error.GetCode() == Code::SchemaChanged;
      if (!outdated || attempt == kMostAttempts) throw;
      FStatement = {};
    }
  }
}

void Query::Run(const Execution& execution, Results& results) {
  bool atRow = Start(execution);
  if (FTranslation->columns.empty()) {
    while (atRow) atRow = FStatement.Step();
    return;
  }
  try {
    Collect(execution, atRow, results.Add());
  } catch (...) {
    FStatement.Reset();
    throw;
  }
}

inline void Query::Collect(const Execution& execution, bool atRow, ResultSet& set) {
  const Translation& translation = *FTranslation;
  // Mostly the set holds this translation from the last run, and a copy would only count its holders again.
  if (set.query != FTranslation) set.query = FTranslation;
  set.keyed = execution.updatable && translation.base;
  const std::size_t width = translation.columns.size() + (set.keyed ? translation.keyColumns : 0);
  set.rows.Reset(width);
  if (FRuns < kRunOfTheLook && ++FRuns == kRunOfTheLook)
    FAtMostOneRow = GivesOneRowAtMost(execution.connection.GetDatabase(), FStatement);
  // Inside a transaction, the rest would see the connection's later changes. A program that gives one row at
  // most has no rest, and need not ask.
  const bool streamed = execution.streamed && !FAtMostOneRow && !Writes() &&
                        !execution.connection.GetDatabase().InTransaction();
  for (std::int64_t count = 0; atRow && (!streamed || count < kRowsAtATime); ++count, atRow = StepOn())
    set.AddRowOf(FStatement);

  set.rowParameters.clear();
  for (std::size_t i = 0; set.keyed && i < translation.base->rowParameters; ++i)
    set.rowParameters.emplace_back(ParameterValue(execution, i));
  // The query is compiled again for its next run.
  if (atRow) set.reading = std::move(FStatement);
}

/// After a row. A program that gives one row at most is ended by a reset, as the step to its end would end
/// it, for less: that step is a good part of the cost of a query by key.
inline bool Query::StepOn() {
  if (!FAtMostOneRow) return FStatement.Step();
  FStatement.Reset();
  return false;
}

Expression::Expression(TokenReader& reader, std::string_view ends)
    : FTokens(reader.TakeUntil(ends)), FQuery(FTokens, Form::Expression) {
  if (FTokens.empty()) reader.Fail();
}

OwnedValue Expression::Evaluate(const Execution& execution) {
  if (const Token* token = GetSoleToken(); token && token->kind == Token::Kind::HostVariable)
    return OwnedValue(execution.inputs[token->hostVariable]);
  Results results;
  FQuery.Run(execution, results);
  Value value;
  results[0].rows.Read(0, {&value, 1});
  return OwnedValue(value);
}

}  // namespace embedded
