/*
 * Reads expressions by the precedence of their operators, works out their types, and edits the
 * text where SQLite would compare or calculate differently. `Expression` gets an operand from
 * `Primary` and passes it to `Operation` for each operator that binds tightly enough; that reads
 * the right side through `Expression` again. Comparisons end in `Compare`, which brings the
 * operands to one form through `Adapt`. Edits are made by token position, so the ranges of
 * operands must be those of the original text.
 */
#include <algorithm>
#include <array>
#include <tuple>

#include "embedded/sql/Functions.h"
#include "embedded/sql/Inference.h"
#include "embedded/sql/Translator.h"

namespace embedded {

// Takes only operators that bind more tightly than `above`. In `1 - 2 - 3` the right side of the
// first minus stops before the second, as both have the same level, so the loop here goes on with
// (1 - 2) - 3.
Translator::Operand Translator::Expression(Scope& scope, Level above) {
  const Nesting nesting(FDepth);
  const std::size_t first = Position();
  Operand value;
  if (FReader.Accept("not")) {
    Expression(scope, Level::Not);
    value.type = {Domain::Int};
  } else if (FReader.Peek().IsAny("- + ~")) {
    const Token& sign = FReader.Next();
    const DataType type = Expression(scope, Level::Sign).type;
    value.type = sign.Is("+")   ? type
                 : sign.Is("-") ? ArithmeticType('-', type, type)
                                : DataType{Domain::BigInt};
  } else {
    value = Primary(scope);
  }
  value.range = Since(first);

  for (Level level = NextLevel(); level > above; level = NextLevel()) {
    const DataType type = Operation(scope, value, level);
    // The range grows to all that was read so far. The row and column of the left operand are
    // dropped, since a result such as `a + 1` is no longer a column.
    value = {Since(first), type};
  }
  return value;
}

/// None before a closing parenthesis.
std::vector<Translator::Operand> Translator::Expressions(Scope& scope) {
  std::vector<Operand> values;
  if (FReader.Peek().Is(")")) return values;
  do values.push_back(Expression(scope));
  while (FReader.Accept(","));
  return values;
}

Translator::Level Translator::NextLevel() const {
  static constexpr std::pair<std::string_view, Level> kOperators[] = {
      {", )", Level::None},
      {"= == <> != is isnull notnull in between like glob match regexp", Level::Equality},
      {"and", Level::And},
      {"or", Level::Or},
      {"< <= > >=", Level::Order},
      {"+ -", Level::Sum},
      {"* / %", Level::Product},
      {"|| -> ->>", Level::Concatenation},
      {"& | << >>", Level::Bits},
      {"collate", Level::Collate},
  };
  // `not` counts as an operator after an operand only together with one of these words, as in `a
  // not in (1, 2)` or `a not null`.
  if (FReader.Peek().Is("not") && FReader.Peek(1).IsAny("null in between like glob match regexp"))
    return Level::Equality;
  for (const auto& [words, level] : kOperators)
    if (FReader.Peek().IsAny(words)) return level;
  return Level::None;
}

DataType Translator::Operation(Scope& scope, const Operand& left, Level level) {
  if (level == Level::Equality) {
    // `Predicate` reads the operator itself, because it can have several words.
    Predicate(scope, left);
    return {Domain::Int};
  }
  const std::size_t operation = Position();
  FReader.Next();
  // A collation is a name, not an expression, and leaves the type as it is.
  if (level == Level::Collate) {
    FReader.ExpectName();
    return left.type;
  }
  const Operand right = Expression(scope, level);
  switch (level) {
    case Level::Sum:
    case Level::Product: return Arithmetic(left, operation, right);
    case Level::Concatenation:
      return FReader.At(operation).Is("||") ? ConcatenationType(left.type, right.type) : DataType{};
    case Level::Bits: return {Domain::BigInt};
    case Level::Order: Compare({left, right}); [[fallthrough]];
    default: return {Domain::Int};
  }
}

void Translator::Predicate(Scope& scope, const Operand& left) {
  // Operands end before a weaker operator, so the `and` of a `between` is left for the `Expect`
  // below.
  const auto operand = [&] { return Expression(scope, Level::Equality); };
  FReader.Accept("not");
  const Token& word = FReader.Next();
  // These have no right operand. `is null` does not end here: its `null` is read as an ordinary
  // operand.
  if (word.IsAny("null isnull notnull")) return;
  const std::size_t open = Position();
  if (word.IsAny("like glob match regexp")) {
    operand();
    if (FReader.Accept("escape")) operand();
  } else if (word.Is("between")) {
    const Operand least = operand();
    FReader.Expect("and");
    Compare({left, least, operand()});
  } else if (!word.Is("in")) {
    if (word.Is("is")) {
      // Covers `is not`, `is distinct from` and `is not distinct from`. Left unread, the `not`
      // would be taken for the start of the right operand.
      FReader.Accept("not");
      FReader.Accept("distinct from");
    }
    Compare({left, operand()});
  } else if (!FReader.Peek().Is("(")) {
    TableName();
  } else if (AtQuery(1)) {
    const Operand rows = Parenthesized(scope);
    // The tokens inside the parentheses. In `a in (select b from t)` the parenthesis opens at 2
    // and the position afterwards is 8, so the query is 3 to 6.
    const TokenRange query{open + 1, Position() - 2};
    // If the left side is a date or time, it stays as it is and the query's rows are converted.
    // Otherwise the left side follows the query.
    if (!left.type.Is(Family::Moment))
      Adapt(left, rows.type);
    else if (left.type != rows.type)
      MapRows(query, kComparableFunction, {{"", left.type}});
  } else {
    FReader.Expect("(");
    std::vector<Operand> operands = Expressions(scope);
    // With the left side added, `Compare` has an operand even for `in ()`.
    operands.push_back(left);
    Compare(operands);
    FReader.Expect(")");
  }
}

DataType Translator::Arithmetic(const Operand& left, std::size_t operation, const Operand& right) {
  const char symbol = FReader.At(operation).text[0];
  const DataType& a = left.type;
  const DataType& b = right.type;
  const auto either = [&](auto test) { return test(a) || test(b); };
  const bool text = either([](const DataType& type) { return type.IsText() || type.Is(Family::Bytes); });
  const bool number = either([](const DataType& type) { return type.IsNumber(); });
  const bool unknown = either([](const DataType& type) { return type.domain == Domain::Unknown; });

  // Texts or bytes alone are joined by `||`. With a number beside a text, or an unknown type
  // without a number, the choice is left to a function when the statement runs. An unknown type
  // beside a number, as in `? + 1`, keeps the plain operator.
  if (symbol == '+' && text && !number && !unknown) {
    FRewriter.Replace(operation, "||");
    return ConcatenationType(a, b);
  }
  // SQLite would reckon with the year alone.
  if (either([](const DataType& type) { return type.Is(Family::Moment); }))
    throw Error(Code::NotSupported,
                "Dates and times take no arithmetic; use date(), datetime() or julianday()");
  if (symbol == '+' && (text || !number)) {
    FRewriter.Replace(operation, ",");
    FRewriter.Wrap({left.range.first, right.range.last}, kPlusFunction + "(", ")");
    return number ? DataType{Domain::Double} : FunctionType(kPlusFunction, std::array{a, b});
  }
  // SQLite keeps a whole decimal as an integer, and would divide it as one.
  if (symbol == '/' && either([](const DataType& type) { return type.Is(Family::Real); }))
    FRewriter.Replace(operation, "* 1.0 /");
  return ArithmeticType(symbol, a, b);
}

/// SQLite compares dates and times as text, and text never equals bytes. So operands that are compared with
/// each other take the form of one of them: of a column if possible, whose index then stays of use.
void Translator::Compare(const std::vector<Operand>& operands) {
  // Compared from left to right: a date or time counts more than a known type, and that more than
  // being a column. Among equals the first operand is the model, so the list must not be empty.
  const auto weight = [&](const Operand& value) {
    return std::tuple(value.type.Is(Family::Moment), !value.type.Is(Family::Any), value.column != nullptr);
  };
  const Operand& model = *std::ranges::max_element(operands, {}, weight);
  for (const Operand& value : operands) Adapt(value, model.type);

  // Rows are compared part by part: `(a, b) = (c, d)` pairs a with c and b with d, each pair with
  // its own model.
  for (std::size_t i = 0; i < operands[0].row.size(); ++i) {
    std::vector<Operand> parts;
    for (const Operand& value : operands)
      if (i < value.row.size()) parts.push_back(value.row[i]);
    Compare(parts);
  }
}

// A parameter just notes the type. Other values are converted only to a date or time that differs
// from their own, and a null stays as it is.
void Translator::Adapt(const Operand& value, const DataType& type) {
  if (Parameter* parameter = FRewriter.FindParameter(value.range))
    parameter->partner.type = type;
  else if (type.Is(Family::Moment) && value.type != type && value.type.domain != Domain::Null)
    Apply(kComparableFunction, value.range, {"", type});
}

void Translator::Apply(const std::string& function, TokenRange range, const Column& target) {
  // The arguments bring their own leading comma, so they can follow the value directly.
  FRewriter.Wrap(range, function + "(", ConversionArguments(target) + ")");
}

/// Applies `function` to each column of a query.
void Translator::MapRows(TokenRange query, const std::string& function, const std::vector<Column>& targets) {
  std::string names;
  std::string values;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::string name = "c" + std::to_string(i);
    names.append(i > 0 ? ", " : "").append(name);
    values.append(i > 0 ? ", " : "");
    if (targets[i].type.Is(Family::Any))
      values.append(name);
    else
      values.append(function).append("(" + name + ConversionArguments(targets[i]) + ")");
  }
  // Without a "where", the "on" of a following "on conflict" would be taken for a join's.
  FRewriter.Wrap(query, "with kestrune_rows(" + names + ") as (",
                 ") select " + values + " from kestrune_rows where 1 ");
}

}  // namespace embedded
