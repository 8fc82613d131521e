#pragma once

/// What a statement may do, as SQLite's authorizer asks it while a statement compiles. The rules stand on
/// SQLite's own parse, so that no way of writing a statement gets round them.

#include <string>
#include <string_view>
#include <vector>

namespace embedded {

/// Who wrote the statement that SQLite compiles: this library, or a user of the database.
enum class Author { Library, User };

/// A table that a user's statement drops or alters, or whose indexes or triggers it makes or drops, so that
/// its caller can see whose it is.
struct AlteredTable {
  std::string database;  ///< "main" or "temp"
  std::string name;
};

/// Why SQLite's authorizer must refuse the action, or empty when it may go on. No statement reads a password
/// hash or changes the users, and none runs a pragma beyond those that only read. A user's statement besides
/// reaches none of this library's own tables, makes no virtual table (the arguments of its module may name
/// any table to read), changes no count of generated keys but as SQLite renames or drops a table, and takes
/// no reserved name; what it drops or alters is added to `altered`.
std::string_view Authorize(Author author, int action, const char* first, const char* second,
                           const char* database, const char* inner, std::vector<AlteredTable>& altered);

/// Whether the pragma may run with that argument, which is null when it has none.
bool IsPermittedPragma(std::string_view name, const char* argument);

}  // namespace embedded
