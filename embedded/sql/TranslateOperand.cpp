/*
 * Reads the operands that stand between operators and tells what is known of each: its type,
 * whether it can be null, and the column it comes from. `Primary` looks at the next token and
 * picks the method for it, which starts at that same token and leaves the reader behind the
 * operand. Nested expressions and queries go back through `Expression` and `Query`. On the way,
 * forms that SQLite lacks are rewritten, variables become parameters, and calls mark the scope as
 * having aggregates or windows.
 */
#include <algorithm>

#include "embedded/sql/Functions.h"
#include "embedded/sql/Inference.h"
#include "embedded/sql/Translator.h"
#include "embedded/values/Variables.h"
#include "platform/windows/Unicode.h"

namespace embedded {

Translator::Operand Translator::Primary(Scope& scope) {
  const auto literal = [&](const DataType& type) {
    FReader.Next();
    return Operand{.type = type, .nullable = type.domain == Domain::Null};
  };
  const auto atLeastOne = [](std::size_t length) { return std::max(static_cast<int>(length), 1); };

  const Token& token = FReader.Peek();
  switch (token.kind) {
    case Token::Kind::Number: return literal(NumberLiteralType(token.text));
    case Token::Kind::String: return literal(DataType::Text(atLeastOne(win::Utf16Length(token.Unquoted()))));
    // The written form has an x and two quotes besides two digits a byte: `x'0aff'` has 7
    // characters, and 7 / 2 - 1 gives 2 bytes.
    case Token::Kind::Bytes: return literal({Domain::VarBinary, atLeastOne(token.text.size() / 2 - 1)});
    case Token::Kind::HostVariable:
      // Must come before the token is passed, as it needs its position. The type stays unknown
      // until `Compare` or `Store` finds the parameter by its range.
      FRewriter.MakeParameter(Position(), {token.hostVariable});
      FReader.Next();
      return {};
    default: break;
  }
  if (token.Is("(")) return Parenthesized(scope);
  // These words cannot begin an operand, so `select a, from t` fails here instead of taking `from`
  // for a column.
  if (!token.IsName() || token.IsAny("select from where group order having then else when and or"))
    FReader.Fail();
  // Tokens are compared as written, quotes included, so a column named `"null"` is not taken for
  // the keyword.
  if (token.Is("null")) return literal({Domain::Null});
  if (token.Is("current_date")) return literal({Domain::Date});
  if (token.Is("current_time")) return literal({Domain::Time});
  if (token.Is("current_timestamp")) return literal({Domain::Timestamp});
  if (token.Is("current") && FReader.Peek(1).Is("user")) {
    FRewriter.Replace(Position(), kUserFunction + "()");
    // The call takes the place of `current`, and `user` is erased. Both tokens are still passed,
    // the second by `literal`.
    FRewriter.Erase({Position() + 1, Position() + 1});
    FReader.Next();
    return literal(DataType::Text(128));
  }
  // A column of that name comes before the constant.
  if (token.IsAny("true false") && !scope.Find("", token.text)) return literal({Domain::Bit});
  if (token.Is("case")) return {.type = Case(scope)};
  if (token.Is("if")) return {.type = If(scope)};
  // From here on a parenthesis follows the name. `case` and `if` are tested earlier because they
  // may have one too, as in `case (a) when 1`.
  if (!FReader.Peek(1).Is("(")) return Name(scope);
  if (token.Is("cast")) return {.type = Cast(scope)};
  if (FReader.Accept("exists")) {
    Parenthesized(scope);
    return {.type = {Domain::Int}, .nullable = false};
  }
  return Function(scope);
}

Translator::Operand Translator::Parenthesized(Scope& scope) {
  FReader.Expect("(");
  Operand value;
  if (AtQuery()) {
    const std::vector<Column> columns = Query(&scope).columns;
    if (columns.size() == 1) value.type = columns[0].type;
  } else {
    value.row = Expressions(scope);
    // The copy is needed: the row that holds the element is itself replaced by the assignment.
    if (value.row.size() == 1) value = Operand(value.row[0]);
  }
  FReader.Expect(")");
  return value;
}

Translator::Operand Translator::Name(Scope& scope) {
  const std::size_t first = Position();
  if (FReader.Peek(1).Is(".") && FReader.Peek(2).IsName() && FReader.Peek(3).Is(".")) {
    // In `alice.t.a` the owner and its dot are erased, and `t.a` is looked up. SQLite itself
    // understands `main` and `temp`.
    if (!FReader.Peek().IsAny("main temp")) FRewriter.Erase({first, first + 1});
    FReader.SetPosition(first + 2);
  }
  const QualifiedName name = FReader.ExpectQualifiedName();
  if (const TableColumn* column = scope.Find(name.owner, name.name))
    return {.type = column->type, .nullable = column->nullable, .column = column};

  // Columns come first, and only a name without an owner can be a variable. There are none while a
  // definition is translated, as `FVariables` is null then.
  const Variable* variable = FVariables && name.owner.empty() ? FVariables->Find(name.name) : nullptr;
  // An unknown name is no error here; it goes on to SQLite with an unknown type.
  if (!variable) return {};
  FRewriter.MakeParameter(first, {.variable = name.name});
  return {.type = variable->type};
}

Translator::Operand Translator::Function(Scope& scope) {
  const std::string name = FReader.ExpectName();
  if (SameName(name, "raise")) {
    // The arguments of `raise` can be words such as `ignore`, which are not expressions, so they
    // are skipped whole.
    FReader.Skip();
    return {};
  }
  FReader.Expect("(");
  // After the `*` of `count(*)` the closing parenthesis follows, and `Expressions` returns an
  // empty list.
  if (FReader.Peek().IsAny("distinct all *")) FReader.Next();
  const std::vector<Operand> arguments = Expressions(scope);
  if (FReader.Accept("order by")) Ordering(scope);
  FReader.Expect(")");

  if (FReader.Accept("filter ( where")) {
    Expression(scope);
    FReader.Expect(")");
  }
  if (FReader.Accept("over")) {
    scope.windows = true;
    if (FReader.Peek().Is("("))
      Window(scope);
    else
      FReader.ExpectName();
  } else {
    // The number of arguments matters: in SQLite `min(a)` is an aggregate, but `min(a, b)` is not.
    scope.aggregates |= IsAggregate(name, arguments.size());
  }

  if (Token{.text = name}.IsAny("nullif min max") && arguments.size() > 1) Compare(arguments);

  // The stored text of a view has been translated before.
  if (name == kConvertFunction && arguments.size() > 1)
    return {.type = DataType::Parse(FReader.At(arguments[1].range.first).Unquoted())};
  std::vector<DataType> types(arguments.size());
  std::ranges::transform(arguments, types.begin(), &Operand::type);
  return {.type = FunctionType(name, types), .nullable = !SameName(name, "count")};
}

DataType Translator::Cast(Scope& scope) {
  const std::size_t first = Position();
  FReader.Expect("cast (");
  const Operand value = Expression(scope);
  const std::size_t as = Position();
  FReader.Expect("as");
  // Stops at the parenthesis that closes the cast; one that belongs to the type, as in
  // `decimal(10, 2)`, is passed.
  const DataType type = DataType::Parse(SourceOf(FReader.TakeUntil("")));
  FReader.Expect(")");

  // To SQLite, the names of these types all mean some number. A Unicode text of a length is converted here
  // too, where its characters are counted: a host has room for four bytes a character, so a text of too many
  // short ones would arrive whole.
  const bool unicodeOfLength = type.Is(Family::UnicodeText) && type.length > 0;
  if (type.Is(Family::Moment) || type.Is(Family::Bytes) || type.domain == Domain::Decimal ||
      type.domain == Domain::Bit || unicodeOfLength) {
    FRewriter.Replace(first, kConvertFunction);
    // In `cast(a as date)` the `as` is token 3 and the position is now 6, so 3 to 4 go. The
    // function's arguments take their place, before the parenthesis that stays.
    FRewriter.Erase({as, Position() - 2});
    FRewriter.Replace(as, ConversionArguments({"", type}));
  } else if (type.IsNumber() && !value.type.IsNumber()) {
    // SQLite would make 0 of a text that is no number.
    Apply(kConvertFunction, value.range, {"", {Domain::Decimal}});
  }
  return type;
}

DataType Translator::Case(Scope& scope) {
  FReader.Expect("case");
  const bool hasSubject = !FReader.Peek().Is("when");
  std::vector<Operand> compared;
  if (hasSubject) compared.push_back(Expression(scope));
  // Starts as null, which is also what a `case` without an `else` gives when nothing matches.
  DataType type{Domain::Null};
  while (FReader.Accept("when")) {
    compared.push_back(Expression(scope));
    FReader.Expect("then");
    type = CommonType(type, Expression(scope).type);
  }
  // The subject and all the `when` values are compared together, so that they share one form. This
  // has to wait until the last of them is read.
  if (hasSubject) Compare(compared);
  if (FReader.Accept("else")) type = CommonType(type, Expression(scope).type);
  FReader.Expect("end");
  return type;
}

DataType Translator::If(Scope& scope) {
  // `if a then b else c endif` becomes `case when a then b else c end`; `then` and `else` can stay
  // as they are.
  FRewriter.Replace(Position(), "case when");
  FReader.Expect("if");
  Expression(scope);
  FReader.Expect("then");
  DataType type = Expression(scope).type;
  if (FReader.Accept("else")) type = CommonType(type, Expression(scope).type);
  FReader.Expect("endif");
  FRewriter.Replace(Position() - 1, "end");
  return type;
}

}  // namespace embedded
