/*
 * Lets a row that is known only by its row number be recognised when it is read again.
 * PrepareRowNumbers creates the count of eras once and puts triggers on the existing tables;
 * WatchRowNumbers does the same for a single table. SelectRowMarks then writes the SQL that reads
 * both marks, and IsSameRow compares two such readings.
 */
#include "embedded/catalogue/RowNumbers.h"

#include "embedded/sql/Functions.h"

namespace embedded {
namespace {

/// SQLite limits the arguments of a function.
constexpr std::size_t kColumnsPerDigest = 100;

// Reads everything before it returns, so the list of tables is not still being stepped while
// triggers are added to them.
std::vector<std::string> TextsOf(SqliteStatement rows) {
  std::vector<std::string> texts;
  while (rows.Step()) texts.emplace_back(rows.GetText(0));
  return texts;
}

/// The trigger is plain SQL, so that other tools keep the count too. Its name must outlast the table's.
void AddTrigger(SqliteDatabase& database, const Table& table) {
  const std::string unique = TextsOf(database.Prepare("select hex(randomblob(8))")).front();
  const std::string name = QuoteName(table.name);
  const std::string& number = table.key.front();
  // With rows 1 to 5, deleting 5 ends the era, since no higher number is left and 5 may be given
  // again. Deleting 3 does not.
  database.Execute("create trigger " + table.database + "." + std::string(kEraTriggerPrefix) + unique +
                   " after delete on " + name + " when not exists (select 1 from " + name +
                   " as later where later." + number + " > old." + number +
                   ") begin update kestrune_eras set ended = ended + 1; end");
}

}  // namespace

void PrepareRowNumbers(Schema& schema) {
  // The count's table doubles as the sign that this work has been done.
  if (schema.Find("kestrune_eras", "main")) return;
  SqliteDatabase& database = schema.GetDatabase();
  database.Execute("create table main.kestrune_eras as select 0 as ended");
  for (const std::string& table : TextsOf(database.Prepare(
           "select name from pragma_table_list where type = 'table' and name not glob 'sqlite_*'")))
    if (!IsOwnTable(table)) WatchRowNumbers(schema, table);
}

void WatchRowNumbers(Schema& schema, const std::string& table) {
  for (const char* database : {"main", "temp"}) {
    // Needed in each round: a trigger just made changes the schema, and a stale Table would still
    // say that it is not watched.
    schema.Refresh();
    const Table* found = schema.Find(table, database);
    if (found && found->numbered && !found->watched) AddTrigger(schema.GetDatabase(), *found);
  }
}

// Calls are nested to stay within the limit. For 250 columns the innermost digest takes 0 and
// columns 1 to 100, the next takes that result and 101 to 200, and the outermost takes 201 to 250.
// The second mark holds the schema version above the lower 32 bits and the ended eras below, so a
// change of either alters it.
std::string SelectRowMarks(const Table& table, std::string_view alias) {
  std::string digest = "0";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const Column& column = table.columns[i];
    const std::string value = QuoteName(alias) + "." + QuoteName(column.name);
    if (i % kColumnsPerDigest == 0) digest.insert(0, kDigestFunction + "(");
    // SQLite knows the length of a blob without reading it.
    digest += ", " + (column.type.domain == Domain::LongBinary ? "length(" + value + ")" : value);
    if ((i + 1) % kColumnsPerDigest == 0 || i + 1 == table.columns.size()) digest += ")";
  }
  // A vacuum counts as a change of the schema.
  return digest +
         (table.watched
              ? ", (select (schema_version << 32) + ended from pragma_schema_version, main.kestrune_eras)"
              : ", null");
}

// Both spans must end with the marks at the same positions. One equal mark is enough, but a kept
// mark that is null, as the era of an unwatched table is, proves nothing.
bool IsSameRow(std::span<const Value> kept, std::span<const OwnedValue> fresh) {
  for (std::size_t i = kept.size() - kRowMarks; i < kept.size(); ++i)
    if (!kept[i].IsNull() && kept[i].integer == fresh[i].Get().integer) return true;
  return false;
}

}  // namespace embedded
