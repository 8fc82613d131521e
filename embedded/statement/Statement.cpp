/*
 * Turns tokens into a statement and decides what the connection's user may create, drop or alter.
 * `ParseStatement` tries the forms with parsers of their own first and leaves the others to
 * `SqlStatement`. While a statement runs, the `Execution` methods compare the user's id or name
 * with that of an owner and throw when the deed is refused.
 */
#include "embedded/statement/Statement.h"

#include "embedded/procedure/ProcedureStatements.h"
#include "embedded/statement/Commands.h"
#include "embedded/statement/SqlStatement.h"
#include "embedded/statement/TableFromQuery.h"
#include "platform/windows/Collation.h"

namespace embedded {
namespace {

/// Each parser starts after its phrase, and gives none for a form that is SQLite's to run.
constexpr std::pair<std::string_view, std::unique_ptr<Statement> (*)(TokenReader&)> kParsers[] = {
    {"set", ParseSet},
    {"create variable", ParseCreateVariable},
    {"drop variable", ParseDropVariable},
    {"message", ParseMessage},
    {"waitfor delay", ParseDelay},
    {"grant connect to", ParseGrantConnect},
    {"begin", ParseBegin},
    {"commit", ParseCommit},
    {"end", ParseCommit},
    {"rollback", ParseRollback},
    {"create table", ParseTableFromQuery},
    {"create temp table", ParseTableFromQuery},
    {"create temporary table", ParseTableFromQuery},
    {"create procedure", ParseCreateProcedure},
    {"create function", ParseCreateProcedure},
    {"drop procedure", ParseDropProcedure},
    {"drop function", ParseDropProcedure},
    {"return", ParseReturn},
};

// A call is told by its first token, or by its third after a `=`, as in `? = call p`. Otherwise
// the first phrase that matches settles the matter: if its parser gives null, as for `create table
// t (a int)`, no later phrase is tried.
std::unique_ptr<Statement> ParseOwn(TokenReader& reader) {
  if (reader.Peek().Is("call") || (reader.Peek(1).Is("=") && reader.Peek(2).Is("call")))
    return ParseCall(reader);
  for (const auto& [phrase, parse] : kParsers)
    if (reader.Accept(phrase)) return parse(reader);
  return nullptr;
}

}  // namespace

std::int64_t Execution::OwnerOfNew(const QualifiedName& name) const {
  const std::int64_t self = connection.GetUser().id;
  // A name without an owner needs no check. Naming oneself passes as well, because
  // `RequireRightsOver` lets equal ids through.
  if (name.owner.empty()) return self;
  const std::optional<User> owner = FindUser(connection.GetDatabase(), name.owner);
  if (!owner) throw Error(Code::NotFound, "no such user: " + name.owner);
  RequireRightsOver(owner->id, "create something for another user");
  return owner->id;
}

void Execution::RequireRightsOver(std::int64_t ownerId, std::string_view deed) const {
  const std::int64_t self = connection.GetUser().id;
  if (ownerId != self && self != kOwnerId)
    throw Error(Code::PermissionDenied, "Only the database's owner may " + std::string(deed));
}

// Compiling fills `altered` without running anything, so a refusal here comes before the statement
// has had any effect. A table that the schema does not find is let through, and SQLite's own rules
// apply to it.
SqliteStatement Execution::Compile(std::string_view sql) const {
  std::vector<AlteredTable> altered;
  SqliteStatement statement = connection.CompileUsers(sql, altered);
  const User& user = connection.GetUser();
  for (const AlteredTable& table : altered) {
    // A temporary table is the connection's own.
    const Table* found = table.database == "temp" ? nullptr : schema.Find(table.name, table.database);
    if (user.id != kOwnerId && found && !win::SameText(found->ownerName, user.name))
      throw Error(Code::PermissionDenied,
                  "Only the database's owner may drop or alter another user's " +
                      std::string(found->kind == Table::Kind::View ? "view" : "table"));
  }
  return statement;
}

std::unique_ptr<Statement> ParseStatement(TokenSpan tokens) {
  TokenReader reader(tokens);
  std::unique_ptr<Statement> statement = ParseOwn(reader);
  // Takes all the tokens from the beginning, not what is left in `reader`, which may have moved on
  // before its parser gave up.
  if (!statement) return std::make_unique<SqlStatement>(tokens);
  reader.ExpectEnd();
  return statement;
}

}  // namespace embedded
