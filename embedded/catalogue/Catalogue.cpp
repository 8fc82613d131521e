/*
 * Registers the tables that describe the database to its users, each as a list of column
 * declarations paired with a function that makes the rows. Some of those functions run a query
 * over SQLite's own schema; others walk the Schema, the domains or the stored procedures in C++.
 * Both kinds append single cells to a RowStore, so the order and number of the values must match
 * the declarations. Tables and indexes take their ids from the row numbers of main.sqlite_schema,
 * which lets the catalogue tables be joined to each other.
 */
#include "embedded/catalogue/Catalogue.h"

#include "embedded/catalogue/VirtualTable.h"
#include "embedded/procedure/ProcedureStore.h"
#include "embedded/values/SqliteValues.h"

namespace embedded {
namespace {

/// Values of `parm_type`.
enum class Role { Argument = 0, ResultColumn = 1, ReturnValue = 4 };

/// The application's tables and views as `t`, and the indexes that it has asked for as `i`. The cross joins
/// fix the order, so that each table's indexes are listed only once.
const std::string kTables =
    "with t as (select s.rowid id, name, type, coalesce(user_id, 1) creator"
    "  from main.sqlite_schema s left join main.kestrune_owners on table_name = name"
    "  where type in ('table', 'view') and name not like 'sqlite\\_%' escape '\\' and name not like "
    "'kestrune\\_%' escape '\\'),"
    " i as (select t.id table_id, creator, s.rowid id, s.name, l.\"unique\", l.origin"
    "  from t cross join pragma_index_list(t.name, 'main') l cross join main.sqlite_schema s"
    "  where t.type = 'table' and l.origin <> 'pk' and s.type = 'index' and s.name = l.name) ";

// These helpers write column declarations as SQL text. A name that is an SQL keyword must come
// with its own quotes, as "unique" and "order" do below.
std::string Number(const std::string& name) { return name + " integer not null"; }
std::string Name(const std::string& name, int length = 128) {
  return name + " varchar(" + std::to_string(length) + ") not null collate " + kLocaleCollation;
}
std::string Flag(const std::string& name) { return name + " char(1) not null collate nocase"; }

// The overloads choose the kind of value by the argument's type. A bool would turn into an
// integer, so flags go through YesNo first.
Value Cell(std::int64_t number) { return Value::OfInteger(number); }
Value Cell(std::string_view text) { return Value::OfText(text); }
std::string_view YesNo(bool yes) { return yes ? "Y" : "N"; }

// The fold adds the cells from left to right. Nothing here marks the end of a row, so one cell too
// few or too many would shift all rows after it.
void AddRow(RowStore& rows, const auto&... cells) { (rows.Add(Cell(cells)), ...); }

// The query is compiled anew for each run, so it sees the schema of that moment. The function
// keeps a reference to the database, which must outlive it, and copies as many columns as the
// store is wide.
std::function<void(RowStore&)> RowsOf(SqliteDatabase& database, std::string query) {
  return [&database, sql = std::move(query)](RowStore& rows) {
    for (SqliteStatement row = database.Prepare(sql); row.Step();)
      for (std::size_t i = 0; i < rows.GetWidth(); ++i) rows.Add(ColumnOf(row, i));
  };
}

// Column ids count from 1 within each table, in the order of Schema's columns.
void ListColumns(SqliteDatabase& database, Schema& schema, RowStore& rows) {
  // The first step comes before the refresh on purpose: the open statement keeps the schema from
  // changing, so the tables that Find returns stay valid throughout the loop.
  auto tables = database.Prepare(kTables + "select id, name from t");
  bool more = tables.Step();
  schema.Refresh();  // Now that the statement above holds the schema still.
  for (; more; more = tables.Step()) {
    int id = 0;
    // The name comes from the schema itself, so Find returns a table. A view whose own tables are
    // gone has no columns there and simply adds no rows.
    for (const TableColumn& column : schema.Find(tables.GetText(1), "main")->columns)
      AddRow(rows, tables.GetInteger(0), ++id, column.name, YesNo(column.inPrimaryKey),
             column.type.Info().number, YesNo(column.nullable), column.type.Width(), column.type.scale);
  }
}

void ListDomains(RowStore& rows) {
  for (const DomainInfo& domain : kDomains)
    if (domain.family != Family::Any) AddRow(rows, domain.number, domain.name);
}

// Parses the text of each stored procedure again and lists what it finds. One count runs through
// all roles: with a return value, two parameters and one result column, the ids are 1, then 2 and
// 3, then 4, and the roles 4, 0, 0 and 1.
void ListParameters(SqliteDatabase& database, RowStore& rows) {
  for (const StoredProcedure& stored : ListProcedures(database)) {
    const Procedure procedure(stored.text, stored.native);
    int id = 0;
    const auto add = [&](Role role, const Input& item) {
      AddRow(rows, stored.id, ++id, item.name, static_cast<int>(role), YesNo(item.in), YesNo(item.out),
             item.type.Info().number, item.type.Width(), item.type.scale);
    };
    if (const auto& type = procedure.GetReturnType())
      add(Role::ReturnValue, {{stored.name, *type}, false, true});
    for (const Input& parameter : procedure.GetParameters()) add(Role::Argument, parameter);
    for (const Column& column : procedure.GetResultColumns()) add(Role::ResultColumn, {column, false, true});
  }
}

}  // namespace

void AddCatalogue(SqliteDatabase& database, Schema& schema) {
  // The single row lets a query that needs no real table return exactly one result.
  AddVirtualTable(database, "dummy", {Number("dummy_col")}, [](RowStore& rows) { AddRow(rows, 0); });
  AddVirtualTable(database, "sysuserperms", {Number("user_id"), Name("user_name")},
                  RowsOf(database, "select user_id, user_name from main.kestrune_users"));
  AddVirtualTable(database, "sysdomain", {Number("domain_id"), Name("domain_name")}, ListDomains);

  // Only the main database is listed, so temporary tables do not appear. A table without a
  // recorded owner shows 1 as its creator.
  AddVirtualTable(
      database, "systable",
      {Number("table_id"), Name("table_name"), Number("creator"), Name("table_type", 10)},
      RowsOf(database, kTables + "select id, name, creator, iif(type = 'view', 'VIEW', 'BASE') from t"));
  AddVirtualTable(database, "syscolumn",
                  {Number("table_id"), Number("column_id"), Name("column_name"), Flag("pkey"),
                   Number("domain_id"), Flag("nulls"), Number("width"), Number("scale")},
                  [&](RowStore& rows) { ListColumns(database, schema, rows); });
  // An index that stands for a unique constraint is marked U, another unique index Y and the rest
  // N. Indexes made for a primary key are left out by the shared query.
  AddVirtualTable(
      database, "sysindex",
      {Number("table_id"), Number("index_id"), Name("index_name"), Number("creator"), Flag("\"unique\"")},
      RowsOf(database, kTables + "select table_id, id, name, creator,"
                                 " iif(origin = 'u', 'U', iif(\"unique\", 'Y', 'N')) from i"));
  // SQLite counts columns from 0, so cid 0 becomes 1, which agrees with column_id in syscolumn.
  // The condition drops the columns that an index merely carries along, as well as the row number
  // and expressions, whose cid is negative.
  AddVirtualTable(
      database, "sysixcol",
      {Number("table_id"), Number("index_id"), Number("sequence"), Number("column_id"), Flag("\"order\"")},
      RowsOf(database, kTables + "select table_id, id, seqno, cid + 1, iif(\"desc\", 'D', 'A')"
                                 " from i, pragma_index_xinfo(i.name, 'main') where key and cid >= 0"));

  AddVirtualTable(database, "sysprocedure",
                  {Number("proc_id"), Name("proc_name"), Number("creator"), "proc_defn long varchar"},
                  [&](RowStore& rows) {
                    for (const StoredProcedure& procedure : ListProcedures(database))
                      AddRow(rows, procedure.id, procedure.name, procedure.ownerId, procedure.text);
                  });
  AddVirtualTable(
      database, "sysprocparm",
      {Number("proc_id"), Number("parm_id"), Name("parm_name"), Number("parm_type"), Flag("parm_mode_in"),
       Flag("parm_mode_out"), Number("domain_id"), Number("width"), Number("scale")},
      [&](RowStore& rows) { ListParameters(database, rows); });
}

}  // namespace embedded
