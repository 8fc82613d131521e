#include <array>

#include "embedded/sql/Functions.h"
#include "embedded/sql/Inference.h"
#include "embedded/sql/Translator.h"
#include "embedded/values/Convert.h"

namespace embedded {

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
  if (FReader.Peek().Is("not") && FReader.Peek(1).IsAny("null in between like glob match regexp"))
    return Level::Equality;
  for (const auto& [words, level] : kOperators)
    if (FReader.Peek().IsAny(words)) return level;
  return Level::None;
}

DataType Translator::Operation(Scope& scope, const Operand& left, Level level) {
  if (level == Level::Equality) {
    Predicate(scope, left);
    return {Domain::Int};
  }
  const std::size_t operation = Position();
  FReader.Next();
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
    case Level::Order: Compare(left, right); [[fallthrough]];
    default: return {Domain::Int};
  }
}

void Translator::Predicate(Scope& scope, const Operand& left) {
  const auto operand = [&] { return Expression(scope, Level::Equality); };
  FReader.Accept("not");
  const Token& word = FReader.Next();
  if (word.IsAny("null isnull notnull")) return;
  if (word.IsAny("like glob match regexp")) {
    operand();
    if (FReader.Accept("escape")) operand();
  } else if (word.Is("between")) {
    Compare(left, operand());
    FReader.Expect("and");
    Compare(left, operand());
  } else if (!word.Is("in")) {
    if (word.Is("is")) {
      FReader.Accept("not");
      FReader.Accept("distinct from");
    }
    Compare(left, operand());
  } else if (!FReader.Peek().Is("(")) {
    TableName();
  } else if (AtQuery(1)) {
    Parenthesized(scope);
  } else {
    FReader.Expect("(");
    for (const Operand& item : Expressions(scope)) Compare(left, item);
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

/// SQLite compares dates and times as text, so each side must come in the other's form.
void Translator::Compare(const Operand& a, const Operand& b) {
  const auto adapt = [&](const Operand& value, const Operand& other) {
    const Token& token = FReader.At(value.range.first);
    if (value.type.domain == Domain::Date && other.type.domain == Domain::Timestamp) {
      Convert(value.range, other.type);
    } else if (Parameter* parameter = FRewriter.FindParameter(value.range)) {
      parameter->partner.type = other.type;
    } else if (value.range.first == value.range.last && token.kind == Token::Kind::String &&
               other.type.Is(Family::Moment)) {
      std::string text = token.Unquoted();
      FRewriter.Replace(value.range.first,
                        Quote(ToComparable(Value::OfText(text), other.type, text).data, '\''));
    }
  };
  adapt(a, b);
  adapt(b, a);
}

void Translator::Convert(TokenRange range, const DataType& type, std::string_view holder) {
  FRewriter.Wrap(range, kConvertFunction + "(", ConversionArguments(type, holder) + ")");
}

}  // namespace embedded
