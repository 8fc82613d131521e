/// The columns and constraints of a table's definition.

#include <algorithm>

#include "embedded/sql/Functions.h"
#include "embedded/sql/Translator.h"
#include "embedded/storage/Collation.h"

namespace embedded {
namespace {

// One of these words in place of a column's name ends the columns of a table.
constexpr std::string_view kTableConstraints = "constraint primary unique check foreign";
// A type runs up to one of these. The comma in `decimal(10, 2)` does not end it, since the reader
// skips a parenthesis whole.
constexpr std::string_view kAfterColumnType =
    ", ; constraint primary not null unique check default collate references generated as";

/// The literal for what `column` holds when it is given `literal`.
std::string StoredLiteral(SqliteDatabase& database, const std::string& literal, const Column& column) {
  // The database itself works the value out, and `quote` turns it back into a literal that can
  // stand in the definition. The blanks keep it apart from the words around it.
  auto row = database.Prepare("select quote(" + kConvertFunction + "(" + literal +
                              ConversionArguments(column) + "))");
  row.Step();
  return " " + std::string(row.GetText(0)) + " ";
}

}  // namespace

// What is learnt of a column while its definition is read. `FinishColumn` makes its edits from
// this only at the end, because a later constraint of the table may still put the column into the
// primary key.
struct Translator::ColumnDefinition : Column {
  TokenRange head;  ///< The name and the type.
  bool collated = false;
  bool inPrimaryKey = false;
  std::optional<std::size_t> primaryKeyEnd;  ///< When the column itself says so.
  std::optional<std::size_t> autoincrement;  ///< Where that word stands in `default autoincrement`.
};

// Goes over the elements in turns: first each column's name and type, then the columns' own
// constraints, then those of the table, and last the edits that depend on all of these.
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
  // If the table has no constraints of its own, this is the closing parenthesis, and the loop over
  // them ends at once.
  const std::size_t constraintsStart = Position();

  for (ColumnDefinition& column : columns) {
    // Goes back to just behind the type, or behind the name if there is no type. The list of
    // columns is complete by now, so pointers into it stay valid.
    FReader.SetPosition(column.head.last + 1);
    Constraints(scope, &column);
  }
  // The comma is optional between constraints. `Constraints` stops before a `primary key`, which
  // is then handled here even without a comma.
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
        // `NameList` has just passed the closing parenthesis, so the word goes in before it:
        // `primary key (id)` becomes `primary key (id autoincrement)`.
        if (column.autoincrement) FRewriter.Wrap({Position() - 1, Position() - 1}, " autoincrement", "");
      }
    FReader.TakeUntil(", constraint unique check foreign");
  }

  const auto keyColumns = std::ranges::count_if(columns, &ColumnDefinition::inPrimaryKey);
  for (const ColumnDefinition& column : columns) {
    // The flag counts as 0 or 1. With the key (a, b) and a as autoincrement, 2 > 1 fails; with the
    // key (b), 1 > 0 fails. With no key at all, 0 > 0 passes and `FinishColumn` makes the column
    // the key.
    if (column.autoincrement && (keyColumns > column.inPrimaryKey || !column.type.IsNumber()))
      throw Error(Code::NotSupported,
                  column.name + ": only a table's sole, numeric key can be autoincrement");
    FinishColumn(column);
  }
}

void Translator::AddedColumn(Scope& scope) {
  FReader.Accept("column");
  ColumnDefinition column = ColumnHead();
  // The column must be in scope before its constraints are read, as a check may name it.
  scope.sources[0].columns.push_back({column});
  Constraints(scope, &column);
  FinishColumn(column);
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
  // With a column, this notes what the constraints say of it; without one, it only translates
  // expressions and the names of referenced tables, and skips the rest.
  while (!FReader.AtEnd() && !FReader.Peek().IsAny(", ) ;")) {
    if (FReader.Accept("check") || FReader.Accept("as")) {
      Parenthesized(scope);
    } else if (FReader.Accept("references")) {
      // Passes `set default` of a foreign key's action as a whole. Otherwise its second word would
      // be taken for the start of the column's own default.
      TableName();
    } else if (FReader.Accept("set default")) {
      continue;
    } else if (!column) {
      if (FReader.Peek().Is("primary") && FReader.Peek(1).Is("key")) return;
      FReader.Skip();
    } else if (FReader.Accept("default")) {
      Default(scope, *column);
    } else if (FReader.Accept("primary key")) {
      column->inPrimaryKey = true;
      FReader.Accept("asc");
      // The last word of `primary key` or `primary key asc`, behind which `autoincrement` can be
      // written.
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
  if (FReader.Accept("autoincrement")) {
    // Only the place is noted, since the replacement depends on the type and on the whole primary
    // key.
    column.autoincrement = first;
  } else if (token.Is("(") || token.IsAny("current_date current_time current_timestamp") ||
             (token.Is("current") && FReader.Peek(1).Is("user"))) {
    // SQLite takes the call that stands for the user only in brackets.
    const bool call = token.Is("current");
    const bool converted = Primary(scope).type != column.type && !column.type.Is(Family::Any);
    if (converted) Apply(kConvertFunction, Since(first), column);
    // The brackets go on after the conversion, so that they enclose its call.
    if (converted || call) FRewriter.Wrap(Since(first), "(", ")");
  } else if (!token.Is("null") && !column.type.Is(Family::Any)) {
    if (token.IsAny("+ -")) FReader.Next();
    // The default is worked out while the statement is translated, when a host variable has no
    // value to offer.
    if (FReader.Peek().kind == Token::Kind::HostVariable) FReader.Fail();
    const Token& last = FReader.Next();
    // SQLite takes a name for a text here.
    const bool isName = last.IsName() && !last.IsAny("true false");
    const std::string literal =
        isName ? Quote(last.Unquoted(), '\'') : std::string(SourceOf(FReader.Since(first)));
    // A literal with a sign is two tokens. For `-5`, both are erased and the stored form takes the
    // place of the sign.
    FRewriter.Erase(Since(first));
    FRewriter.Replace(first, StoredLiteral(FSchema.GetDatabase(), literal, column));
  }
}

void Translator::FinishColumn(const ColumnDefinition& column) {
  if (column.autoincrement) {
    // SQLite allows `autoincrement` only on a column declared as `integer`, so the declared type
    // gives way to that word and is kept in the text of the default.
    FRewriter.Erase({column.head.first + 1, column.head.last});
    FRewriter.Replace(column.head.first + 1, "integer");
    FRewriter.Replace(*column.autoincrement,
                      Quote(std::string(kAutoincrementDefault) + column.type.ToString(), '\''));
    // The word is written behind the column's own `primary key`, or together with those words if
    // there is no key. For a key among the table's constraints, `TableElements` has written it
    // already.
    if (column.primaryKeyEnd) FRewriter.Append(*column.primaryKeyEnd, " autoincrement");
    if (!column.inPrimaryKey) FRewriter.Append(*column.autoincrement, " primary key autoincrement");
    // SQLite would count on beyond the end of the declared type.
    if (const std::int64_t most = column.type.Info().most; most > 0 && most < INT64_MAX)
      FRewriter.Append(*column.autoincrement,
                       " check (" + QuoteName(column.name) + " <= " + std::to_string(most) + ")");
  }
  if (column.type.IsText() && !column.collated)
    FRewriter.Append(column.head.last, " collate " + kLocaleCollation + " ");
  // SQLite lets most primary keys hold nulls unless told otherwise.
  if (column.inPrimaryKey && column.nullable) FRewriter.Append(column.head.last, " not null ");
}

}  // namespace embedded
