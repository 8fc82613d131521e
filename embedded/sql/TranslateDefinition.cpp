/// Create, alter and drop.

#include "embedded/sql/Translator.h"

namespace embedded {

void Translator::Create() {
  FVariables = nullptr;  // A stored text cannot depend on them.
  const bool temporary = FReader.Accept("temp") || FReader.Accept("temporary");
  FReader.Accept("unique");
  const bool isVirtual = FReader.Accept("virtual");
  const Token& kind = FReader.Next();
  FReader.Accept("if not exists");
  // For a table or view that is not temporary, this also records the new object in
  // `FResult.definition`.
  const std::string name = NewName(kind.IsAny("table view") && !temporary);

  if (kind.Is("trigger")) {
    Trigger();
  } else if (kind.Is("index")) {
    FReader.Expect("on");
    Scope scope{.sources = {TableName()}};
    FReader.Expect("(");
    Ordering(scope);
    FReader.Expect(")");
    if (FReader.Accept("where")) Expression(scope);
  } else if (kind.Is("view")) {
    NameList();
    FReader.Expect("as");
    Query(nullptr);
  } else {
    // What a virtual table has in its parentheses are arguments for its module, not necessarily
    // columns, so they are passed over unread.
    if (kind.Is("table") && !isVirtual) {
      FResult.newTable = name;
      TableElements(name);
    }
    FReader.TakeUntil(";");
  }
}

void Translator::Alter() {
  FVariables = nullptr;
  Scope scope{.sources = {TableName()}};
  const Table* table = scope.sources[0].table;
  if (FReader.Accept("rename to")) {
    const bool owned = table && table->database == "main";
    // `NewName` may record a creation here, so the rename has to be set after the call to replace
    // it.
    const std::string name = NewName(owned);
    if (owned) FResult.definition = {Definition::Kind::Rename, {"", table->name}, name};
  } else if (FReader.Accept("add")) {
    AddedColumn(scope);
  }
  // Other changes, and what is left of these, pass as written.
  FReader.TakeUntil(";");
}

void Translator::Drop() {
  const bool isTable = FReader.Next().IsAny("table view");
  FReader.Accept("if exists");
  const Table* table = TableName().table;
  // An unknown table, as `if exists` allows, or one outside `main` leaves no definition behind.
  if (isTable && table && table->database == "main")
    FResult.definition = {Definition::Kind::Drop, {"", table->name}};
}

/// An `owned` object goes into the list of owners. It cannot take the name of a built-in table, such as one
/// of the catalogue: that answers every user's statements that name it, and the new one would answer them
/// instead.
std::string Translator::NewName(bool owned) {
  const std::size_t first = Position();
  QualifiedName name = FReader.ExpectQualifiedName();
  if (IsOwnTable(name.name))
    throw Error(Code::PermissionDenied,
                "Names that begin with " + std::string(kOwnTablePrefix) + " are the database's own");
  if (SameName(name.owner, "temp")) return name.name;
  if (SameName(name.owner, "main")) name.owner.clear();
  // SQLite does not know owners, so in `alice.t` the name and the dot go from the text, while the
  // definition still carries `alice`. `main` can stay, since SQLite understands it.
  if (!name.owner.empty()) FRewriter.Erase({first, first + 1});
  const Table* existing = owned ? FSchema.Find(name.name, "main") : nullptr;
  // An empty `database` marks a built-in table. For any other table of that name no creation is
  // recorded, so its entry is not made anew.
  if (existing && existing->database.empty())
    throw Error(Code::AlreadyExists, "table " + name.name + " already exists: it is built in");
  if (owned && !existing) FResult.definition = {Definition::Kind::Create, name};
  return name.name;
}

void Translator::Trigger() {
  // Passes the time and the event, including the columns of an `update of a, b`.
  FReader.TakeUntil("on");
  FReader.Expect("on");
  const Source table = TableName();
  // Both rows have the columns of the table. The scope is the outer one for each statement of the
  // body, which is how those find `new.a`.
  Scope scope{.sources = {{"new", table.columns}, {"old", table.columns}}};
  FReader.Accept("for each row");
  if (FReader.Accept("when")) Expression(scope);
  FReader.Expect("begin");
  while (!FReader.Accept("end")) {
    const Nesting nesting(FDepth);
    Statement(&scope);
    // The semicolons within the body are tokens, unlike those that close the whole text.
    FReader.Expect(";");
  }
}

}  // namespace embedded
