#pragma once

#include <map>
#include <string>
#include <vector>

#include "embedded/connection/Users.h"
#include "embedded/sql/Tokens.h"
#include "embedded/values/DataType.h"

namespace embedded {

/// SQLite generates keys only in a column declared as `integer`, and ignores that column's default. So the
/// default holds this, followed by the type that was really declared.
inline constexpr std::string_view kAutoincrementDefault = "autoincrement ";

struct TableColumn : Column {
  bool inPrimaryKey = false;
  bool generated = false;
  bool hidden = false;  ///< Left out by `*`.
};

/// A table or view.
struct Table {
  enum class Kind { Base, View, Virtual };

  Kind kind = Kind::Virtual;
  std::string name;
  std::string database;  ///< "main" or "temp"; empty for a table that is built in.
  std::string ownerName;
  std::vector<TableColumn> columns;
  std::vector<std::string> key;  ///< The columns that tell the rows of a base table apart.
  bool numbered = false;         ///< Whether that is only SQLite's row number.
  bool watched = false;          ///< Whether it has the trigger that ends an era of row numbers.
};

/// Whether the name is reserved for this library.
bool IsOwnTable(std::string_view name);

/// What is known of the database's tables and views, with their owners. Names are unique across owners.
class Schema {
 public:
  /// Adds the table of owners to a database that lacks it.
  explicit Schema(SqliteDatabase& database);

  SqliteDatabase& GetDatabase() { return FDatabase; }

  /// Forgets what it knew if any connection has changed the schema since. That ends the life of every
  /// `Table`. The result changes whenever the schema has.
  int Refresh();

  /// None when there is no such table. Without a `database`, a temporary table goes first.
  const Table* Find(std::string_view name, std::string_view database = {});

  /// These are changes, made along with the statements that they keep track of.
  void NoteCreated(std::string_view name, std::int64_t ownerId);
  void NoteRenamed(std::string_view name, std::string_view newName);
  void NoteDropped(std::string_view name);

 private:
  void ReadColumns(Table& table);
  void ChooseKey(Table& table);
  void InferViewColumns(Table& view, std::string definition);

  SqliteDatabase& FDatabase;
  SqliteStatement FSentinel;  ///< SQLite compiles it anew after every change of the schema.
  int FCompilations = 0;
  std::map<std::string, Table, NameOrder> FTables;
};

}  // namespace embedded
