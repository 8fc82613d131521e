#include "embedded/connection/Authorizer.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

#include "embedded/connection/Users.h"
#include "embedded/sql/Tokens.h"

namespace embedded {
namespace {

/// Pragmas that read the database, and take as their argument only what to read.
constexpr std::string_view kReadingPragmas[] = {
    "collation_list", "compile_options", "database_list", "foreign_key_check", "foreign_key_list",
    "function_list", "index_info", "index_list", "index_xinfo", "integrity_check", "module_list",
    "pragma_list", "quick_check", "table_info", "table_list", "table_xinfo",
    // It copies committed changes into the file, which nobody sees.
    "wal_checkpoint"};

/// Settings that anyone may read, but nobody may set: they are the database's or the process's.
constexpr std::string_view kReadableSettings[] = {
    "application_id", "auto_vacuum", "data_version", "encoding",       "foreign_keys", "freelist_count",
    "journal_mode",   "page_count",  "page_size",    "schema_version", "user_version"};

/// The table of the row-number eras, which the queries that this library writes for a user read, and which
/// its triggers count on.
constexpr std::string_view kErasTable = "kestrune_eras";

/// Gives the raw pages of the file, password hashes and all.
constexpr std::string_view kPagesTable = "sqlite_dbpage";

/// Where SQLite counts the keys that it has generated for each table, so as never to give one twice.
constexpr std::string_view kSequenceTable = "sqlite_sequence";

bool Is(const char* text, std::string_view name) { return text && SameName(text, name); }

bool IsReserved(const char* name) {
  return name && SameName(std::string_view(name).substr(0, kOwnTablePrefix.size()), kOwnTablePrefix);
}

/// Whether any statement may do this; the pragmas aside.
bool SparesUsers(int action, const char* first, const char* second, const char* database) {
  switch (action) {
    case SQLITE_READ: return !Is(first, kUsersTable) || !Is(second, "password_hash");
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE: return !Is(first, kUsersTable) || Is(database, "vacuum_db");
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER: return !Is(second, kUsersTable);
    default: return true;
  }
}

/// Whether the statement drops the table, as it has already said.
bool Drops(const std::vector<AlteredTable>& altered, const char* table) {
  return std::ranges::any_of(altered, [&](const AlteredTable& done) { return Is(table, done.name); });
}

/// Whether a user's statement may do this.
bool SparesLibrary(int action, const char* first, const char* second, const char* inner,
                   const std::vector<AlteredTable>& altered) {
  switch (action) {
    case SQLITE_READ: return (!IsReserved(first) || Is(first, kErasTable)) && !Is(first, kPagesTable);
    case SQLITE_UPDATE:
      // Only the trigger that counts the eras writes their table.
      return !IsReserved(first) ||
             (Is(first, kErasTable) && inner && std::string_view(inner).starts_with(kEraTriggerPrefix));
    case SQLITE_INSERT:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ANALYZE:
    case SQLITE_REINDEX: return !IsReserved(first) && !Is(first, kPagesTable);
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX: return !IsReserved(first) && !IsReserved(second);
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
      // The trigger that counts a table's eras goes with the table, and only so.
      return !IsReserved(second) &&
             (!IsReserved(first) ||
              (std::string_view(first).starts_with(kEraTriggerPrefix) && Drops(altered, second)));
    case SQLITE_ALTER_TABLE: return !IsReserved(second);
    default: return true;
  }
}

/// Whether a user's statement may do this to the counts of generated keys: only SQLite changes them, as it
/// renames or drops a table that the statement has named.
bool SparesKeyCounts(int action, const char* first, const std::vector<AlteredTable>& altered) {
  const bool changes = action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
  return !changes || !Is(first, kSequenceTable) || !altered.empty();
}

void NoteAltered(int action, const char* first, const char* second, const char* database,
                 std::vector<AlteredTable>& altered) {
  switch (action) {
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE: altered.push_back({database ? database : "main", first ? first : ""}); break;
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_VIEW: altered.push_back({"temp", first ? first : ""}); break;
    case SQLITE_ALTER_TABLE: altered.push_back({first ? first : "main", second ? second : ""}); break;
    // An index or a trigger changes how its table is written: a unique index, or a trigger that aborts,
    // refuses the rows of the table's owner, and dropping one takes away a rule that he made. A temporary
    // trigger fires only in the connection that made it, and so is left out.
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER: altered.push_back({database ? database : "main", second ? second : ""}); break;
    default: break;
  }
}

}  // namespace

std::string_view Authorize(Author author, int action, const char* first, const char* second,
                           const char* database, const char* inner, std::vector<AlteredTable>& altered) {
  if (action == SQLITE_PRAGMA && !IsPermittedPragma(first ? first : "", second))
    return "Only the pragmas that read are permitted";
  if (!SparesUsers(action, first, second, database)) return "No statement may read or change the users";
  if (author == Author::Library) return {};
  if (action == SQLITE_CREATE_VTABLE) return "A virtual table could read any other table";
  if (!SparesLibrary(action, first, second, inner, altered))
    return "The tables and names that begin with kestrune_ are the database's own";
  if (!SparesKeyCounts(action, first, altered))
    return "Only SQLite changes sqlite_sequence, so that no generated key is given twice";
  NoteAltered(action, first, second, database, altered);
  return {};
}

bool IsPermittedPragma(std::string_view name, const char* argument) {
  const auto named = [&](std::string_view pragma) { return SameName(pragma, name); };
  return std::ranges::any_of(kReadingPragmas, named) ||
         (!argument && std::ranges::any_of(kReadableSettings, named));
}

}  // namespace embedded
