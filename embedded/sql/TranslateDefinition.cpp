/// Create, alter and drop.

#include <algorithm>

#include "embedded/sql/Functions.h"
#include "embedded/sql/Translator.h"
#include "embedded/storage/Collation.h"
#include "embedded/values/Convert.h"

namespace embedded {
namespace {

constexpr std::string_view kTableConstraints = "constraint primary unique check foreign";
constexpr std::string_view kAfterColumnType =
    ", ; constraint primary not null unique check default collate references generated as";

}  // namespace

struct Translator::ColumnDefinition : Column {
  TokenRange head;  ///< The name and the type.
  bool collated = false;
  bool inPrimaryKey = false;
  std::optional<std::size_t> primaryKeyEnd;  ///< When the column itself says so.
  std::optional<std::size_t> autoincrement;  ///< Where that word stands in `default autoincrement`.
};

void Translator::Create() {
  FVariables = nullptr;  // A stored text cannot depend on them.
  const bool temporary = FReader.Accept("temp") || FReader.Accept("temporary");
  FReader.Accept("unique");
  const bool isVirtual = FReader.Accept("virtual");
  const Token& kind = FReader.Next();
  FReader.Accept("if not exists");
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
  } else if (kind.Is("view") || FReader.Peek().Is("as")) {
    NameList();
    FReader.Expect("as");
    Query(nullptr);
  } else {
    if (kind.Is("table") && !isVirtual) TableElements(name);
    FReader.TakeUntil(";");
  }
}

void Translator::Alter() {
  FVariables = nullptr;
  Scope scope{.sources = {TableName()}};
  const Table* table = scope.sources[0].table;
  if (FReader.Accept("rename to")) {
    const std::string name = NewName(false);
    if (table && table->database == "main")
      FResult.definition = {Definition::Kind::Rename, {"", table->name}, name};
  } else if (FReader.Accept("add")) {
    FReader.Accept("column");
    ColumnDefinition column = ColumnHead();
    scope.sources[0].columns.push_back({column});
    Constraints(scope, &column);
    FinishColumn(column);
  }
  FReader.TakeUntil(";");
}

void Translator::Drop() {
  const bool isTable = FReader.Next().IsAny("table view");
  FReader.Accept("if exists");
  const Table* table = TableName().table;
  if (isTable && table && table->database == "main")
    FResult.definition = {Definition::Kind::Drop, {"", table->name}};
}

/// An `owned` object goes into the list of owners.
std::string Translator::NewName(bool owned) {
  const std::size_t first = Position();
  QualifiedName name = FReader.ExpectQualifiedName();
  if (IsOwnTable(name.name))
    throw Error(Code::PermissionDenied,
                "Names that begin with " + std::string(kOwnTablePrefix) + " are the database's own");
  if (SameName(name.owner, "temp")) return name.name;
  if (SameName(name.owner, "main")) name.owner.clear();
  if (!name.owner.empty()) FRewriter.Erase({first, first + 1});
  const Table* existing = owned ? FSchema.Find(name.name, "main") : nullptr;
  if (owned && (!existing || existing->database.empty()))
    FResult.definition = {Definition::Kind::Create, name};
  return name.name;
}

void Translator::TableElements(const std::string& table) {
  // A check may name a later column, so the types come first.
  FReader.Expect("(");
  std::vector<ColumnDefinition> columns;
  Scope scope{.sources = {{table}}};
  do {
    if (FReader.Peek().IsAny(kTableConstraints)) break;
    scope.sources[0].columns.push_back({columns.emplace_back(ColumnHead())});
    FReader.TakeUntil(",");
  } while (FReader.Accept(","));
  const std::size_t constraintsStart = Position();

  for (ColumnDefinition& column : columns) {
    FReader.SetPosition(column.head.last + 1);
    Constraints(scope, &column);
  }
  for (FReader.SetPosition(constraintsStart); !FReader.Accept(")"); FReader.Accept(",")) {
    if (FReader.Accept("constraint")) FReader.ExpectName();
    if (!FReader.Accept("primary key")) {
      if (!FReader.Peek().IsAny(kTableConstraints)) FReader.Fail();
      Constraints(scope, nullptr);
      continue;
    }
    for (const std::string& name : NameList())
      for (ColumnDefinition& column : columns) {
        if (!SameName(column.name, name)) continue;
        column.inPrimaryKey = true;
        if (column.autoincrement) FRewriter.Wrap({Position() - 1, Position() - 1}, " autoincrement", "");
      }
    FReader.TakeUntil(", constraint unique check foreign");
  }

  const auto keyColumns = std::ranges::count_if(columns, &ColumnDefinition::inPrimaryKey);
  for (const ColumnDefinition& column : columns) {
    if (column.autoincrement && (keyColumns > column.inPrimaryKey || !column.type.IsNumber()))
      throw Error(Code::NotSupported,
                  column.name + ": only a table's sole, numeric key can be autoincrement");
    FinishColumn(column);
  }
}

Translator::ColumnDefinition Translator::ColumnHead() {
  const std::size_t first = Position();
  ColumnDefinition column{{FReader.ExpectName()}};
  column.type = DataType::Parse(SourceOf(FReader.TakeUntil(kAfterColumnType)));
  column.head = Since(first);
  return column;
}

/// Those of `column`, or else of the table up to its primary key.
void Translator::Constraints(Scope& scope, ColumnDefinition* column) {
  while (!FReader.AtEnd() && !FReader.Peek().IsAny(", ) ;")) {
    if (FReader.Accept("check") || FReader.Accept("as")) {
      Parenthesized(scope);
    } else if (FReader.Accept("references")) {
      TableName();
    } else if (FReader.Accept("set default")) {
      continue;
    } else if (!column) {
      if (FReader.Peek().Is("primary")) return;
      FReader.Skip();
    } else if (FReader.Accept("default")) {
      Default(scope, *column);
    } else if (FReader.Accept("primary key")) {
      column->inPrimaryKey = true;
      FReader.Accept("asc");
      column->primaryKeyEnd = Position() - 1;
    } else if (FReader.Accept("not null")) {
      column->nullable = false;
    } else {
      column->collated |= FReader.Peek().Is("collate");
      FReader.Skip();
    }
  }
}

/// A default is checked and stored in its column's form, like any other value.
void Translator::Default(Scope& scope, ColumnDefinition& column) {
  const std::size_t first = Position();
  const Token& token = FReader.Peek();
  std::string buffer;
  if (FReader.Accept("autoincrement")) {
    column.autoincrement = first;
  } else if (token.Is("(") || token.IsAny("current_date current_time current_timestamp")) {
    if (Primary(scope).type == column.type || column.type.Is(Family::Any)) return;
    Apply(kConvertFunction, Since(first), column);
    FRewriter.Wrap(Since(first), "(", ")");
  } else if (token.kind == Token::Kind::String) {
    const std::string text = FReader.Next().Unquoted();
    const Value stored = ToStored(Value::OfText(text), column.type, column.name, buffer);
    if (stored.IsText()) FRewriter.Replace(first, Quote(stored.data, '\''));
  }
}

void Translator::FinishColumn(const ColumnDefinition& column) {
  if (column.autoincrement) {
    FRewriter.Erase({column.head.first + 1, column.head.last});
    FRewriter.Replace(column.head.first + 1, "integer");
    FRewriter.Replace(*column.autoincrement,
                      Quote(std::string(kAutoincrementDefault) + column.type.ToString(), '\''));
    if (column.primaryKeyEnd) FRewriter.Append(*column.primaryKeyEnd, " autoincrement");
    if (!column.inPrimaryKey) FRewriter.Append(*column.autoincrement, " primary key autoincrement");
  }
  if (column.type.IsText() && !column.collated)
    FRewriter.Append(column.head.last, " collate " + kLocaleCollation + " ");
  if (column.inPrimaryKey && column.nullable) FRewriter.Append(column.head.last, " not null ");
}

void Translator::Trigger() {
  FReader.TakeUntil("on");
  FReader.Expect("on");
  const Source table = TableName();
  Scope scope{.sources = {{"new", table.columns}, {"old", table.columns}}};
  FReader.Accept("for each row");
  if (FReader.Accept("when")) Expression(scope);
  FReader.Expect("begin");
  while (!FReader.Accept("end")) {
    const Nesting nesting(FDepth);
    Statement(&scope);
    FReader.Expect(";");
  }
}

}  // namespace embedded
