#pragma once

#include <memory>
#include <optional>
#include <span>

#include "embedded/catalogue/Schema.h"
#include "embedded/connection/Connection.h"
#include "embedded/cursor/Results.h"
#include "embedded/statement/Savepoint.h"
#include "embedded/values/Variables.h"

namespace embedded {

/// A procedure that is running.
struct Frame {
  Frame* caller = nullptr;
  int depth = 1;
  std::optional<Savepoint> savepoint;  ///< Set at its first change, so that reading takes no lock.
  std::optional<OwnedValue> returned;

  void Protect(Connection& connection) {
    if (caller) caller->Protect(connection);
    if (!savepoint) savepoint.emplace(connection);
  }
};

/// What a statement is described or run with.
struct Execution {
  Connection& connection;
  Schema& schema;
  Variables& variables;
  Results& results;
  std::span<const Value> inputs;    ///< One for each host variable.
  esql::Tsqlda* outputs = nullptr;  ///< Takes a call's outputs, or a query's first row.
  bool updatable = false;           ///< Whether the results are for an updatable cursor.
  /// Whether a query that only reads may go on running after the call, as its cursor's rows are fetched.
  bool streamed = false;
  Frame* frame = nullptr;

  void Change(auto&& change) const {
    if (frame) frame->Protect(connection);
    connection.Change(change);
  }

  /// The id of the user who is to own a new table or procedure. Only the database's owner may name another.
  std::int64_t OwnerOfNew(const QualifiedName& name) const;

  /// Throws unless the user may change what belongs to `ownerId`: his own, and for the database's owner all.
  void RequireRightsOver(std::int64_t ownerId, std::string_view deed) const;

  /// Compiles a statement that the user wrote. Only the database's owner may drop or alter another user's
  /// table or view.
  SqliteStatement Compile(std::string_view sql) const;
};

struct Description {
  enum class Kind {
    Plain,           ///< The columns are a query's, if there are any.
    Call,            ///< The columns are its outputs.
    CallWithResults  ///< The same, and result sets that are known only once it has run.
  };

  Kind kind = Kind::Plain;
  std::vector<Column> columns;
};

/// A host variable, as a statement uses it.
struct Input : Column {
  bool in = true;
  bool out = false;
};

/// A parsed statement. It refers to its tokens, and follows every change of the schema.
class Statement {
 public:
  virtual ~Statement() = default;

  /// Reports whatever is wrong with the statement, as far as that shows without running it.
  virtual Description Describe(const Execution&) { return {}; }
  /// Adds what it knows to the entry of each host variable.
  virtual void DescribeInputs(const Execution&, std::span<Input>) {}
  /// The count is that of the rows changed.
  virtual Outcome Run(const Execution& execution) = 0;
};

/// Whatever is not this library's own to run goes to SQLite.
std::unique_ptr<Statement> ParseStatement(TokenSpan tokens);

}  // namespace embedded
