/*
 * Drives a translation from the first token to the finished text. `Run` reads one expression or
 * statement, makes sure that nothing follows it, and only then collects the text and parameters
 * from the rewriter, so every edit must be made before that. `Statement` chooses a reader by the
 * leading words and passes over what it does not know, leaving that to SQLite. When a query's rows
 * are those of one table, `KeepBaseTable` adds the key to its list and prepares a second query
 * that reads a single row again.
 */
#include "embedded/sql/Translator.h"

#include <algorithm>

#include "embedded/catalogue/RowNumbers.h"
#include "platform/windows/Collation.h"

namespace embedded {
namespace {

// Counts open `Nesting` objects, not parentheses: a subquery in a from clause takes two levels,
// one for the clause and one for the query.
constexpr int kDeepestNesting = 200;

}  // namespace

Translation Translate(TokenSpan tokens, Form form, Schema& schema, Variables* variables) {
  return Translator(tokens, form, schema, variables).Run();
}

// The test comes before the increment because a constructor that throws gets no destructor call,
// and the count would stay too high.
Translator::Nesting::Nesting(int& depth) : FDepth(depth) {
  if (FDepth == kDeepestNesting) throw Error(Code::NotSupported, "The statement is nested too deeply");
  ++FDepth;
}

// Can run only once, as it moves the result out.
Translation Translator::Run() {
  if (FForm == Form::Expression) {
    Scope scope;
    const Operand value = Expression(scope);
    FRewriter.Wrap(value.range, "select ", "");
    FResult.columns = {{"", value.type}};
  } else {
    QueryInfo query = Statement(nullptr);
    FResult.columns = std::move(query.columns);
    // A `select ... into` fills variables, so it needs no way back to its table. This must precede
    // `Text` below, since it still appends to the list.
    if (query.plain && FResult.into.empty()) KeepBaseTable(std::move(*query.plain));
  }
  if (FReader.Peek().Is(";")) throw Error(Code::Syntax, "Syntax error: a text may hold only one statement");
  FReader.ExpectEnd();
  FResult.sql = FRewriter.Text(Position());
  FResult.parameters = FRewriter.Parameters(Position());
  return std::move(FResult);
}

Translator::QueryInfo Translator::Statement(const Scope* outer) {
  if (FReader.AtEnd()) FReader.Fail();
  if (FReader.Accept("explain")) {
    FReader.Accept("query plan");
    // Puts an explained query at depth 2, where `Into` takes no variables, and bounds a chain of
    // `explain explain ...`.
    const Nesting nesting(FDepth);
    Statement(outer);
    // An explained `create` or `drop` is not carried out, so the list of tables does not change.
    // The statement's own columns are not returned either, since SQLite answers with its plan.
    FResult.definition.reset();
    return {};
  }
  // Its common tables are known only in it: in a trigger, the statements after it name tables again.
  const struct Known {
    std::vector<Source>& tables;
    std::size_t before;
    ~Known() { tables.resize(before); }
  } known{FCommonTables, FCommonTables.size()};
  // Read here because `with` may also precede an insert, update or delete. A query that follows
  // finds these tables already listed.
  CommonTables(outer);
  if (AtQuery()) return Query(outer);

  Scope scope{outer};
  // The words of changes are only looked at and left for `Insert` and `Update` to read; the
  // branches from `create` on consume theirs.
  if (FReader.Peek().IsAny("insert replace")) {
    Insert(scope);
  } else if (FReader.Peek().IsAny("update delete")) {
    Update(scope);
  } else if (FReader.Accept("create")) {
    Create();
  } else if (FReader.Accept("alter table")) {
    Alter();
  } else if (FReader.Accept("drop")) {
    Drop();
  } else if (FReader.Accept("pragma")) {
    Pragma();
  } else if (FReader.Accept("attach")) {
    throw Error(Code::NotSupported, "Another database needs a connection, and a login, of its own");
  } else if (FReader.Accept("vacuum")) {
    // The copy holds the users' password hashes, which no statement may read, and goes wherever the process
    // may write. Like any other statement it ends at its ";", and no second one may follow.
    FReader.TakeUntil("into ;");
    if (FReader.Accept("into"))
      throw Error(Code::PermissionDenied, "vacuum into would copy the users' passwords with the database");
  } else {
    FReader.TakeUntil(";");
  }
  QueryInfo returned;
  if (FReader.Accept("returning")) returned.columns = ResultColumns(scope).columns;
  OrderAndLimit(scope);
  return returned;
}

/// SQLite carries many of them out as it compiles them, after asking the authorizer, which has the last word.
void Translator::Pragma() {
  FReader.ExpectQualifiedName();
  FReader.TakeUntil(";");
}

// Makes sure that each row carries its table's key, and builds the query that finds the row by it.
// For the key `id, k` and `select k, name from t`, `id` is added at position 2 and `k` is found at
// 0, so `keyPositions` is 2, 0 and the condition asks for `id` first, then `k`.
void Translator::KeepBaseTable(PlainSelect select) {
  const Table& table = *select.source.table;
  BaseTable base{table.name, table.database + "." + QuoteName(table.name), std::move(select.origins),
                 table.key, table.numbered};
  std::string condition;
  for (const std::string& key : table.key) {
    const std::string column = QuoteName(select.source.name) + "." + QuoteName(key);
    condition += (condition.empty() ? " where " : " and ") + column + " = ?";
    std::size_t position = std::ranges::find(base.origins, key) - base.origins.begin();
    if (position == base.origins.size()) {
      // Added keys follow the list in turn: after two result columns, the first is at 2 and the
      // next at 3.
      position += FResult.keyColumns++;
      FRewriter.Append(select.listEnd - 1, ", " + column + " ");
    }
    base.keyPositions.push_back(position);
  }
  // Comes after the loop, since the marks must end the row, behind any added key.
  if (table.numbered) {
    FResult.keyColumns += kRowMarks;
    FRewriter.Append(select.listEnd - 1, ", " + SelectRowMarks(table, select.source.name) + " ");
  }
  // Taken after the additions, so that a row read again has the same layout. It stops at the end
  // of the from clause, so the where, order and limit do not apply.
  base.rowSql = FRewriter.Text(select.fromEnd) + condition;
  // For `select a, ? from t where b = ?` this is 1: the second parameter is cut off with its
  // clause, and the key's values take the places after the first.
  base.rowParameters = FRewriter.Parameters(select.fromEnd).size();
  FResult.base = std::move(base);
}

Source Translator::TableName() {
  const std::size_t first = Position();
  const QualifiedName name = FReader.ExpectQualifiedName();
  if (IsOwnTable(name.name)) throw Error(Code::PermissionDenied, name.name + " is the database's own");
  // These are SQLite's names for its databases and not users, so they stay in the text.
  if (Token{.text = name.owner}.IsAny("main temp"))
    return Source::Of(name.name, FSchema.Find(name.name, name.owner));

  // A stored view is looked up in `main` alone, so a temporary table of the same name cannot stand
  // in for its table.
  const Table* table = FSchema.Find(name.name, FForm == Form::StoredView ? "main" : "");
  if (name.owner.empty()) return Source::Of(name.name, table);
  // Another's name stays in front of the table, and SQLite then finds no such table.
  if (table ? !win::SameText(table->ownerName, name.owner) : !FindUser(FSchema.GetDatabase(), name.owner))
    return {name.name};
  // SQLite would take the owner for the name of a database. This is also reached when the owner
  // exists but the table does not, so SQLite reports the bare name as missing.
  FRewriter.Erase({first, first + 1});
  return Source::Of(name.name, table);
}

/// Empty unless a parenthesis follows.
std::vector<std::string> Translator::NameList() {
  std::vector<std::string> names;
  if (!FReader.Accept("(")) return names;
  do {
    names.push_back(FReader.ExpectName());
    // Passes over whatever follows the name within its item.
    FReader.TakeUntil(",");
  } while (FReader.Accept(","));
  FReader.Expect(")");
  return names;
}

}  // namespace embedded
