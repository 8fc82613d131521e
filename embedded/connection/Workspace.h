#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "embedded/cursor/Cursor.h"
#include "embedded/statement/Statement.h"

namespace embedded {

/// The SQL side of a connection: its statements, cursors and variables. It is made once the login is
/// accepted, and goes before the database closes. Changes that making it needs are committed.
class Workspace {
 public:
  explicit Workspace(Connection& connection);

  /// Gives the statement's number, which is `wanted` if that one is free.
  esql::StatementNumber Prepare(std::string text, esql::StatementNumber wanted);
  /// Its cursors go with it.
  void Drop(esql::StatementNumber number);
  const Description& Describe(esql::StatementNumber number);
  std::vector<Input> DescribeInputs(esql::StatementNumber number);
  /// `inputs`, here and for `Open`, has one entry in use for each host variable: a value more or less throws.
  Outcome Execute(esql::StatementNumber number, esql::Tsqlda* inputs, esql::Tsqlda* outputs);
  Outcome ExecuteImmediate(std::string text);

  /// A cursor is named by a zero-terminated text, which is only ever compared.
  ///
  /// Declaring or opening a cursor that is open closes it first. A query that only reads is run as far as
  /// its first rows; its cursor reads the rest as they are fetched, in the snapshot in which it opened. So
  /// the count is negative, an estimate, unless the result is complete. Of the `esql::CursorOption` bits,
  /// `Updatable` lets the cursor change rows, and `NoScroll` lets it drop the rows that it has passed.
  void Declare(const char* cursor, esql::StatementNumber number);
  Outcome Open(const char* cursor, esql::Tsqlda* inputs, std::uint16_t options);
  /// Reads the open cursors to their ends. Each statement of the connection but a cursor's own fetches does
  /// so first, and so does its first change: they see what was committed when they began, and the cursors
  /// see neither. A cursor whose reading fails keeps the failure for its own fetches, and only an
  /// interruption is thrown.
  void FinishReading() {
    // Most queries are read whole as their cursors open, and leave nothing to read here.
    if (FMayBeReading) FinishEach();
  }
  /// After a rollback of the transaction numbered so, each cursor shows again what the rows hold.
  void UndoChanges(std::uint64_t transaction) {
    for (auto& [name, declared] : FCursors) declared.cursor.UndoChanges(transaction);
  }
  /// These throw unless the cursor is open. In line, as nearly every call on a cursor finds it here.
  Cursor& GetCursor(const char* cursor) { return GetOpen(cursor).cursor; }
  std::span<const Column> DescribeCursor(const char* cursor);
  /// For rows to travel in a descriptor, the columns must be those that the caller was last told of.
  Cursor& GetDescribedCursor(const char* cursor) {
    Declared& declared = GetOpen(cursor);
    if (declared.misdescribed) [[unlikely]]
      ThrowSchemaChanged();
    return declared.cursor;
  }

 private:
  struct Prepared {
    explicit Prepared(std::string sql) : text(std::move(sql)), statement(ParseStatement(text.GetTokens())) {}

    SqlText text;
    std::unique_ptr<Statement> statement;
    Description described;  ///< As the caller was last told.
    /// The translation whose columns were last compared with `described`, held so that no other can take its
    /// place, and whether they differ. A statement keeps its translation until the schema changes.
    std::shared_ptr<const Translation> compared;
    bool differs = false;
  };

  struct Declared {
    esql::StatementNumber statement;
    /// That statement, found once by its number: a statement's cursors go when it goes.
    Prepared* prepared;
    Cursor cursor;
    bool misdescribed = false;
  };

  using Cursors = std::map<std::string, Declared, std::less<>>;

  /// One call after another names the same cursor, so that one is tried before the others, and compared
  /// without measuring the name first.
  Declared* FindDeclared(const char* cursor) {
    if (FLastUsed != FCursors.end() && std::strcmp(FLastUsed->first.c_str(), cursor) == 0)
      return &FLastUsed->second;
    return FindAnother(cursor);
  }
  // Kept out of the calls that mostly find the cursor of the call before, which they would slow down.
  [[gnu::noinline]] Declared* FindAnother(std::string_view cursor);
  [[gnu::noinline]] void Add(const char* cursor, esql::StatementNumber number, Prepared& prepared);
  void FinishEach();
  Prepared& GetPrepared(esql::StatementNumber number);
  static bool Misdescribes(Prepared& prepared, const std::shared_ptr<const Translation>& query);
  Declared& GetDeclared(const char* cursor);
  Declared& GetOpen(const char* cursor) {
    Declared* found = FindDeclared(cursor);
    if (!found || !found->cursor.IsOpen()) [[unlikely]]
      ThrowUnopened(cursor, found);
    return *found;
  }
  /// Why `GetOpen` found no open cursor: none of that name is declared, or it is not open.
  [[noreturn]] static void ThrowUnopened(const char* cursor, const Declared* found);
  [[noreturn]] static void ThrowSchemaChanged();
  Execution NewExecution(Results& results) { return {FConnection, FSchema, FVariables, results}; }
  // In line, as each open and execution reads its inputs.
  [[gnu::always_inline]] std::span<const Value> ReadInputs(const Prepared& prepared, esql::Tsqlda* inputs);
  // Kept out of the reading of the inputs, which comes at each open and execution.
  [[noreturn, gnu::noinline]] void ThrowInputsMiscounted(const Prepared& prepared, std::size_t given);
  Outcome Execute(Prepared& prepared, esql::Tsqlda* inputs, esql::Tsqlda* outputs);

  Connection& FConnection;
  Schema FSchema;
  Variables FVariables;
  std::vector<std::unique_ptr<Prepared>> FStatements;  ///< By number; none has 0.
  Cursors FCursors;
  Cursors::iterator FLastUsed = FCursors.end();
  bool FMayBeReading = false;  ///< True while a cursor may have rows left to read.
  std::vector<Value> FInputs;
  std::vector<std::string> FInputBuffers;
  /// Takes the result sets of an execution, of which only a first row may be given. Emptied as each ends.
  Results FUnwanted;
};

}  // namespace embedded
