#include "embedded/connection/Workspace.h"

#include <algorithm>
#include <limits>

#include "embedded/catalogue/Catalogue.h"
#include "embedded/catalogue/RowNumbers.h"
#include "embedded/procedure/ProcedureStore.h"
#include "embedded/sql/Functions.h"
#include "embedded/values/HostValues.h"
#include "platform/windows/CodePage.h"

namespace embedded {
namespace {

/// Values are converted as they are fetched, so another type does no harm unless it is one that gets cut.
bool TravelsAlike(const Column& a, const Column& b) {
  return a.name == b.name && (a.type == b.type || a.type.IsLong() == b.type.IsLong());
}

// The look-ups come at every call, and keep their failures out of the way.
[[noreturn]] void ThrowUnknownStatement(esql::StatementNumber number) {
  throw Error(Code::UnknownStatement, "No statement is prepared under the number " + std::to_string(number));
}

[[noreturn]] void ThrowUnknownCursor(std::string_view cursor) {
  throw Error(Code::UnknownCursor,
              "No cursor is declared as '" + win::FromAnsi({cursor.data(), cursor.size()}) + "'");
}

[[noreturn]] void ThrowNotOpen() { throw Error(Code::CursorState, "The cursor is not open"); }

}  // namespace

Workspace::Workspace(Connection& connection)
    : FConnection(connection), FSchema(connection.GetDatabase()), FStatements(1) {
  SqliteDatabase& database = connection.GetDatabase();
  RegisterFunctions(database);
  RegisterUser(database, connection.GetUser().name);
  CreateProcedureTable(database);
  PrepareRowNumbers(FSchema);
  AddCatalogue(database, FSchema);
}

esql::StatementNumber Workspace::Prepare(std::string text, esql::StatementNumber wanted) {
  FinishReading();
  auto prepared = std::make_unique<Prepared>(std::move(text));
  Results none;
  prepared->described = prepared->statement->Describe(NewExecution(none));

  std::size_t number = std::max<int>(wanted, 0);
  if (number == 0 || (number < FStatements.size() && FStatements[number]))
    number = std::find(FStatements.begin() + 1, FStatements.end(), nullptr) - FStatements.begin();
  if (number > std::numeric_limits<esql::StatementNumber>::max())
    throw Error(Code::Failure, "Too many statements are prepared");
  FStatements.resize(std::max(FStatements.size(), number + 1));
  FStatements[number] = std::move(prepared);
  return static_cast<esql::StatementNumber>(number);
}

void Workspace::Drop(esql::StatementNumber number) {
  GetPrepared(number);
  FLastUsed = FCursors.end();
  std::erase_if(FCursors, [&](const auto& item) { return item.second.statement == number; });
  FStatements[number].reset();
}

const Description& Workspace::Describe(esql::StatementNumber number) {
  Prepared& prepared = GetPrepared(number);
  FinishReading();
  Results none;
  prepared.described = prepared.statement->Describe(NewExecution(none));
  prepared.compared.reset();
  return prepared.described;
}

std::vector<Input> Workspace::DescribeInputs(esql::StatementNumber number) {
  Prepared& prepared = GetPrepared(number);
  FinishReading();
  std::vector<Input> inputs;
  for (const std::string& name : prepared.text.GetHostVariables()) inputs.push_back({{name}});
  Results none;
  prepared.statement->DescribeInputs(NewExecution(none), inputs);
  return inputs;
}

Outcome Workspace::Execute(esql::StatementNumber number, esql::Tsqlda* inputs, esql::Tsqlda* outputs) {
  return Execute(GetPrepared(number), inputs, outputs);
}

Outcome Workspace::ExecuteImmediate(std::string text) {
  Prepared prepared(std::move(text));
  return Execute(prepared, nullptr, nullptr);
}

Outcome Workspace::Execute(Prepared& prepared, esql::Tsqlda* inputs, esql::Tsqlda* outputs) {
  FinishReading();
  // Kept from one execution to the next, as most add no result set and find nothing to empty.
  const struct Emptied {
    ~Emptied() { results.Clear(); }
    Results& results;
  } emptied{FUnwanted};
  Execution execution = NewExecution(FUnwanted);
  execution.inputs = ReadInputs(prepared, inputs);
  execution.outputs = outputs && outputs->sqld > 0 ? outputs : nullptr;
  return prepared.statement->Run(execution);
}

void Workspace::Declare(const char* cursor, esql::StatementNumber number) {
  Prepared& prepared = GetPrepared(number);
  if (*cursor == '\0') throw Error(Code::UnknownCursor, "A cursor needs a name");
  if (Declared* known = FindDeclared(cursor)) {
    known->statement = number;
    known->prepared = &prepared;
    if (known->cursor.IsOpen()) known->cursor.Close();
  } else {
    Add(cursor, number, prepared);
  }
}

void Workspace::Add(const char* cursor, esql::StatementNumber number, Prepared& prepared) {
  FCursors.emplace(cursor, Declared{number, &prepared, {FConnection, FVariables}});
}

Outcome Workspace::Open(const char* cursor, esql::Tsqlda* inputs, std::uint16_t options) {
  Declared& declared = GetDeclared(cursor);
  Prepared& prepared = *declared.prepared;
  declared.cursor.Close();
  FinishReading();
  Results& results = declared.cursor.GetResults();
  results.SetForwardOnly((options & esql::CursorOption::NoScroll) != 0);
  Execution execution = NewExecution(results);
  execution.inputs = ReadInputs(prepared, inputs);
  execution.updatable = (options & esql::CursorOption::Updatable) != 0;
  execution.streamed = true;
  try {
    prepared.statement->Run(execution);
  } catch (...) {
    declared.cursor.Close();
    throw;
  }
  const Outcome outcome = declared.cursor.Open();
  FMayBeReading = FMayBeReading || declared.cursor.IsReading();
  declared.misdescribed = Misdescribes(prepared, declared.cursor.GetSharedQuery());
  return outcome;
}

bool Workspace::Misdescribes(Prepared& prepared, const std::shared_ptr<const Translation>& query) {
  if (!query || prepared.described.kind != Description::Kind::Plain) return false;
  // Most opens run the translation of the one before, whose columns were compared then.
  if (query != prepared.compared) {
    prepared.differs = !std::ranges::equal(query->columns, prepared.described.columns, TravelsAlike);
    prepared.compared = query;
  }
  return prepared.differs;
}

void Workspace::FinishEach() {
  bool reading = false;  // In a result set that a cursor has yet to come to.
  for (auto& [name, declared] : FCursors) {
    try {
      declared.cursor.Finish();
    } catch (const Error& error) {
      // The fault is the cursor's query's, not the caller's: the cursor keeps it for the fetch that needs a
      // row it could not read. A request that must end ends all the same.
      if (error.GetCode() == Code::Interrupted) throw;
    }
    reading = reading || declared.cursor.IsReading();
  }
  FMayBeReading = reading;
}

std::span<const Column> Workspace::DescribeCursor(const char* cursor) {
  Declared& declared = GetOpen(cursor);
  declared.misdescribed = false;
  const Translation* query = declared.cursor.GetQuery();
  return query ? query->columns : std::span<const Column>();
}

void Workspace::ThrowSchemaChanged() { throw Error(Code::SchemaChanged); }

Workspace::Prepared& Workspace::GetPrepared(esql::StatementNumber number) {
  if (number < 0 || static_cast<std::size_t>(number) >= FStatements.size() || !FStatements[number])
    ThrowUnknownStatement(number);
  return *FStatements[number];
}

Workspace::Declared* Workspace::FindAnother(std::string_view cursor) {
  FLastUsed = FCursors.find(cursor);
  return FLastUsed == FCursors.end() ? nullptr : &FLastUsed->second;
}

Workspace::Declared& Workspace::GetDeclared(const char* cursor) {
  Declared* found = FindDeclared(cursor);
  if (!found) ThrowUnknownCursor(cursor);
  return *found;
}

void Workspace::ThrowUnopened(const char* cursor, const Declared* found) {
  if (!found) ThrowUnknownCursor(cursor);
  ThrowNotOpen();
}

inline std::span<const Value> Workspace::ReadInputs(const Prepared& prepared, esql::Tsqlda* inputs) {
  // A value too few would be NULL and one too many would go nowhere, and neither is what the caller meant.
  const std::span<esql::Tsqlvar> entries = inputs ? inputs->UsedEntries() : std::span<esql::Tsqlvar>();
  if (entries.size() != prepared.text.GetHostVariables().size()) [[unlikely]]
    ThrowInputsMiscounted(prepared, entries.size());
  if (FInputs.size() < entries.size()) {
    FInputBuffers.resize(entries.size());
    FInputs.resize(entries.size());
  }
  // Made in place: copying a value whose members have only just been stored stalls the processor.
  for (std::size_t i = 0; i < entries.size(); ++i)
    new (&FInputs[i]) Value(ReadInput(entries[i], FVariables, FInputBuffers[i]));
  return std::span(FInputs).first(entries.size());
}

void Workspace::ThrowInputsMiscounted(const Prepared& prepared, std::size_t given) {
  const std::size_t needed = prepared.text.GetHostVariables().size();
  // An output-only argument has its entry but takes no value, so the caller counts neither.
  std::vector<Input> described(needed);
  Results none;
  prepared.statement->DescribeInputs(NewExecution(none), described);
  const auto valuesAmong = [&](std::size_t count) {
    return std::ranges::count_if(std::span(described).first(std::min(count, needed)), &Input::in) +
           static_cast<std::ptrdiff_t>(count > needed ? count - needed : 0);
  };
  throw Error(Code::BadDescriptor, "Host variables of the statement: " + std::to_string(valuesAmong(needed)) +
                                       ", values given: " + std::to_string(valuesAmong(given)));
}

}  // namespace embedded
