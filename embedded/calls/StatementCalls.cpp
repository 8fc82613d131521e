/// The entry points that prepare, describe and execute statements.

#include "embedded/calls/Arguments.h"
#include "embedded/calls/Request.h"
#include "embedded/connection/Workspace.h"
#include "embedded/values/HostValues.h"

using namespace embedded;

namespace {

// The flags can be set only after Describe has laid out the entries. The loop then walks the used
// entries and the inputs in step, so it relies on there being no more used entries than inputs.
Outcome DescribeInputs(const std::vector<Input>& inputs, esql::Tsqlda* sqlda) {
  Describe(sqlda, std::vector<Column>(inputs.begin(), inputs.end()));
  auto input = inputs.begin();
  for (const esql::Tsqlvar& entry : sqlda->UsedEntries()) {
    // An argument that goes both ways carries both bits, and the indicator is 0 when it goes
    // neither way.
    entry.SetIndicator(static_cast<std::int16_t>((input->in ? esql::kArgumentIn : 0) |
                                                 (input->out ? esql::kArgumentOut : 0)));
    ++input;
  }
  return {};
}

// Input goes its own way, to the statement's inputs rather than its columns. Every other kind but
// Output and Probe is refused before the workspace is asked.
Outcome DescribeStatement(Workspace& workspace, esql::StatementNumber number, esql::Tsqlda* sqlda,
                          esql::Describe kind) {
  if (kind == esql::Describe::Input) return DescribeInputs(workspace.DescribeInputs(number), sqlda);
  if (kind != esql::Describe::Output && kind != esql::Describe::Probe)
    throw Error(Code::BadArgument, "Unknown kind of describe");
  Description description = workspace.Describe(number);
  // A probe shows columns for a plain statement alone. For other kinds the descriptor is filled
  // from an empty list, while the kind still decides the number returned below.
  if (kind == esql::Describe::Probe && description.kind != Description::Kind::Plain)
    description.columns.clear();
  Describe(sqlda, description.columns);
  // The second value tells a call with results (0) from everything else (1), and it does so for a
  // probe too, although the columns were cleared.
  return {Code::Ok, description.kind == Description::Kind::CallWithResults ? 0 : 1};
}

// Writes the count to sqld, then copies one name into each used entry, limited by that entry's
// sqllen. The caller must have supplied the buffers. An entry without one throws, and by then sqld
// and the names before it have been written.
void GiveNames(const std::vector<std::string>& names, esql::Tsqlda* sqlda) {
  if (!sqlda) throw Error(Code::BadDescriptor);
  sqlda->sqld = static_cast<std::int16_t>(names.size());
  auto name = names.begin();
  for (const esql::Tsqlvar& entry : sqlda->UsedEntries()) {
    if (!entry.sqldata) throw Error(Code::BadDescriptor);
    CopyText(*name++, entry.sqldata, entry.sqllen);
  }
}

}  // namespace

void esql::dbpp_prepare_describe_12(Tsqlca* sqlca, const char*, const char*, StatementNumber* number,
                                    const char* text, Tsqlda*, Tsqlda*, std::int32_t, std::int32_t,
                                    std::int32_t) {
  Request(sqlca, [&](Connection& connection) {
    // The old number is read before the same variable receives the new one. If Prepare throws, the
    // caller's number stays as it was.
    const StatementNumber wanted = NumberFrom(number);
    *number = connection.GetWorkspace().Prepare(TextFrom(text), wanted);
  });
}

// The three prepare calls form a chain that ends in dbpp_prepare_describe_12, so a change to how
// statements are prepared belongs there alone.
void esql::dbpp_prepare_describe(Tsqlca* sqlca, const char* name, const char* program,
                                 StatementNumber* number, const char* text, Tsqlda* first, Tsqlda* second,
                                 std::int32_t kind, std::int32_t) {
  dbpp_prepare_describe_12(sqlca, name, program, number, text, first, second, kind, 0, 0);
}

void esql::dbpp_prepare(Tsqlca* sqlca, const char* name, const char* program, StatementNumber* number,
                        const char* text, Tsqlda* sqlda, std::int32_t kind) {
  dbpp_prepare_describe(sqlca, name, program, number, text, sqlda, nullptr, kind, 0);
}

void esql::dbpp_dropstmt(Tsqlca* sqlca, const char*, const char*, StatementNumber* number) {
  Request(sqlca, [&](Connection& connection) { connection.GetWorkspace().Drop(NumberFrom(number)); });
}

void esql::dbpp_describe(Tsqlca* sqlca, const char*, const char*, StatementNumber* number, Tsqlda* sqlda,
                         Describe kind) {
  Request(sqlca, [&](Connection& connection) {
    return DescribeStatement(connection.GetWorkspace(), NumberFrom(number), sqlda, kind);
  });
}

// Collects the names first and writes them last, so that a failed lookup leaves the descriptor
// untouched.
void esql::dbpp_describe_names(Tsqlca* sqlca, const char*, const char*, StatementNumber* number,
                               const char* cursor, Tsqlda* sqlda, std::int32_t, Names subject) {
  Request(sqlca, [&](Connection& connection) {
    Workspace& workspace = connection.GetWorkspace();
    std::vector<std::string> names;
    // This case comes before the test of the number, so the table's name is always looked up
    // through the cursor, even when a statement number is given too.
    if (subject == Names::Table) {
      const Translation* query = workspace.GetCursor(NameFrom(cursor)).GetQuery();
      // A cursor without a query, or whose query has no base table, still gives one name, an empty
      // one, so sqld is 1 and not 0.
      names.push_back(query && query->base ? query->base->name : "");
    } else if (number) {
      // Here a null number is no error: it means that the cursor is to be described instead.
      for (const Column& column : workspace.Describe(*number).columns) names.push_back(column.name);
    } else {
      for (const Column& column : workspace.DescribeCursor(NameFrom(cursor))) names.push_back(column.name);
    }
    GiveNames(names, sqlda);
  });
}

void esql::dbpp_execute_into(Tsqlca* sqlca, const char*, const char*, StatementNumber* number, Tsqlda* in,
                             Tsqlda* out) {
  // The lambda returns the outcome of Execute, so Request receives it as it does for a describe.
  Request(sqlca, [&](Connection& connection) {
    return connection.GetWorkspace().Execute(NumberFrom(number), in, out);
  });
}

void esql::dbpp_execute_imm(Tsqlca* sqlca, const char* text, std::int32_t) {
  Request(sqlca,
          [&](Connection& connection) { return connection.GetWorkspace().ExecuteImmediate(TextFrom(text)); });
}
