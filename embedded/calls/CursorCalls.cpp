/// The entry points that work on a cursor.

#include "embedded/calls/Arguments.h"
#include "embedded/calls/Request.h"
#include "embedded/connection/Workspace.h"
#include "embedded/values/HostValues.h"

using namespace embedded;

namespace {

/// A request for `work(Cursor&)` on an open cursor.
void CursorRequest(esql::Tsqlca* sqlca, const char* name, auto work) {
  Request(sqlca,
          [&](Connection& connection) { return work(connection.GetWorkspace().GetCursor(NameFrom(name))); });
}

/// The same for work that takes or gives columns by their positions.
void RowRequest(esql::Tsqlca* sqlca, const char* name, auto work) {
  Request(sqlca, [&](Connection& connection) {
    return work(connection.GetWorkspace().GetDescribedCursor(NameFrom(name)));
  });
}

std::string PlanOf(SqliteDatabase& database, const Translation& query) {
  constexpr int kDetailColumn = 3;
  std::string plan;
  for (auto step = database.Prepare("explain query plan " + query.sql); step.Step();)
    plan.append(plan.empty() ? "" : "; ").append(step.GetText(kDetailColumn));
  return plan;
}

}  // namespace

void esql::dbpp_declare(Tsqlca* sqlca, const char* cursor, const char*, const char*, StatementNumber* number,
                        std::uint16_t) {
  Request(sqlca, [&](Connection& connection) {
    connection.GetWorkspace().Declare(NameFrom(cursor), NumberFrom(number));
  });
}

void esql::dbpp_open(Tsqlca* sqlca, const char* cursor, const char*, const char*, StatementNumber*,
                     Tsqlda* in, std::int32_t, std::int32_t, std::uint16_t options) {
  Request(sqlca, [&](Connection& connection) {
    return connection.GetWorkspace().Open(NameFrom(cursor), in, options);
  });
}

void esql::dbpp_describe_cursor(Tsqlca* sqlca, const char* cursor, Tsqlda* sqlda, Describe kind) {
  Request(sqlca, [&](Connection& connection) {
    if (kind != Describe::Output)
      throw Error(embedded::Code::BadArgument, "A cursor has only its columns to describe");
    embedded::Describe(sqlda, connection.GetWorkspace().DescribeCursor(NameFrom(cursor)));
  });
}

void esql::dbpp_explain(Tsqlca* sqlca, const char* cursor, std::int32_t, Tsqlda* sqlda) {
  Request(sqlca, [&](Connection& connection) {
    const Translation* query = connection.GetWorkspace().GetCursor(NameFrom(cursor)).GetQuery();
    const Tsqlvar& entry = FirstEntry(sqlda, Type::String);
    CopyText(query ? PlanOf(connection.GetDatabase(), *query) : "", entry.sqldata, entry.sqllen);
    entry.SetIndicator(0);
  });
}

void esql::dbpp_fetch(Tsqlca* sqlca, const char* cursor, FetchOp op, std::int32_t offset, Tsqlda* sqlda,
                      const void*, FetchOption option) {
  dbpp_fetch_array(sqlca, cursor, op, offset, sqlda, nullptr, option, 1);
}

void esql::dbpp_fetch_array(Tsqlca* sqlca, const char* cursor, FetchOp op, std::int32_t offset, Tsqlda* sqlda,
                            const void*, FetchOption option, std::uint16_t rows) {
  // The arguments are copied in, so that the frame of each fetch need not point at them one by one.
  RowRequest(sqlca, cursor,
             [=](Cursor& open) { return open.Fetch(op, offset, sqlda, rows, option == FetchOption::Lock); });
}

void esql::dbpp_get_data(Tsqlca* sqlca, const char* cursor, std::uint16_t column, std::int32_t offset,
                         Tsqlda* sqlda, std::int32_t) {
  RowRequest(sqlca, cursor,
             [&](Cursor& open) { return open.GetData(std::size_t{column} - 1, offset, sqlda); });
}

void esql::dbpp_put_into(Tsqlca* sqlca, const char* cursor, Tsqlda* in, Tsqlda* out) {
  RowRequest(sqlca, cursor, [&](Cursor& open) { return open.Insert(in, out); });
}

void esql::dbpp_update(Tsqlca* sqlca, const char* cursor, Tsqlda* sqlda) {
  RowRequest(sqlca, cursor, [&](Cursor& open) { return open.Update(sqlda); });
}

void esql::dbpp_delete(Tsqlca* sqlca, const char* cursor, const char*, const char*) {
  CursorRequest(sqlca, cursor, [](Cursor& open) { return open.Delete(); });
}

void esql::dbpp_resume(Tsqlca* sqlca, const char* cursor) {
  CursorRequest(sqlca, cursor, [](Cursor& open) { return open.Resume(); });
}

void esql::dbpp_close(Tsqlca* sqlca, const char* cursor) {
  CursorRequest(sqlca, cursor, [](Cursor& open) { open.Close(); });
}
