#pragma once

/// From the dialect to SQLite's SQL, with all that SQLite cannot tell about a statement before it runs.

#include <optional>
#include <string>
#include <vector>

#include "embedded/sql/Tokens.h"
#include "embedded/values/DataType.h"

namespace embedded {

class Schema;
class Variables;

/// What stands behind one `?` of the translated text.
struct Parameter {
  std::size_t hostVariable = 0;
  std::string variable;  ///< When not empty, the value is this variable's.
  Column partner;        ///< What the value is stored in or compared with, if that is known.
  bool stored = false;
};

/// The one table whose rows are the rows of a query.
struct BaseTable {
  std::string name;
  std::string sqlName;
  /// The table's column behind each result column; empty for an expression.
  std::vector<std::string> origins;
  std::vector<std::string> key;
  bool numbered = false;  ///< Whether the key is a row number; a row then ends with its marks.
  /// In a row, which has the key after its columns if not among them.
  std::vector<std::size_t> keyPositions;
  /// Reads one row again. It takes the query's first `rowParameters` parameters, and then the key.
  std::string rowSql;
  std::size_t rowParameters = 0;
  std::vector<std::string> rowNames;  ///< What SQLite calls its columns, as long as the table stays as it is.
};

/// What a statement does to the list of tables and views.
struct Definition {
  enum class Kind { Create, Rename, Drop };

  Kind kind;
  QualifiedName table;
  std::string newName;
};

/// A statement as SQLite is to run it. It holds for one state of the schema.
struct Translation {
  std::string sql;
  std::vector<Parameter> parameters;
  std::vector<Column> columns;
  std::size_t keyColumns = 0;  ///< That `sql` selects after `columns`.
  std::optional<BaseTable> base;
  std::optional<Definition> definition;
  std::string newTable;           ///< The base table that it creates, also a temporary one.
  std::vector<std::string> into;  ///< The variables of a `select ... into`.
};

enum class Form {
  Statement,
  StoredView,  ///< Its query, which sees no temporary tables.
  Expression,  ///< Becomes a query of one value.
};

/// A name that is no column is taken for one of `variables`, if there is such a one.
Translation Translate(TokenSpan tokens, Form form, Schema& schema, Variables* variables);

}  // namespace embedded
