#include "embedded/procedure/Procedure.h"

#include <algorithm>

#include "embedded/statement/Commands.h"
#include "embedded/values/Convert.h"

namespace embedded {
namespace {

Input ParseParameter(TokenReader& reader) {
  Input parameter;
  parameter.in = !reader.Peek().Is("out");
  parameter.out = reader.Peek().IsAny("out inout");
  if (reader.Peek().IsAny("in out inout")) reader.Next();
  parameter.name = reader.ExpectName();
  parameter.type = ParseType(reader, ", default =");
  return parameter;
}

bool IsResultSelect(TokenSpan statement) {
  TokenReader reader(statement);
  if (reader.Accept("with")) reader.TakeUntil("select values insert replace update delete");
  if (!reader.Peek().IsAny("select values")) return false;
  reader.TakeUntil("into");
  return reader.AtEnd();
}

void Convert(OwnedValue& value, const Column& holder) {
  std::string buffer;
  value = OwnedValue(ToStored(value.Get(), holder.type, holder.name, buffer));
}

}  // namespace

Procedure::Procedure(std::string text, NativeBody native) : FText(std::move(text)), FNative(native) {
  if (!FText.GetHostVariables().empty())
    throw Error(Code::Syntax, "Syntax error: a procedure cannot have host variables");
  TokenReader reader(FText.GetTokens());
  ParseHead(reader);
  if (!FNative) ParseBody(reader);
  reader.ExpectEnd();
}

void Procedure::ParseHead(TokenReader& reader) {
  const bool function = reader.Accept("create function");
  if (!function) reader.Expect("create procedure");
  FName = reader.ExpectQualifiedName();
  if (!reader.Accept("( )") && reader.Accept("(")) {
    Variables distinctNames;
    do {
      const Input& parameter = FParameters.emplace_back(ParseParameter(reader));
      distinctNames.Create(parameter.name, parameter.type);
    } while (reader.Accept(","));
    reader.Expect(")");
  }
  if (reader.Accept("returns")) FReturnType = ParseType(reader, "result begin");
  if (function && !FReturnType) reader.Fail();
  if (reader.Accept("result (")) {
    do FResultColumns.push_back({reader.ExpectName(), ParseType(reader, ",")});
    while (reader.Accept(","));
    reader.Expect(")");
  }
}

void Procedure::ParseBody(TokenReader& reader) {
  reader.Expect("begin");
  reader.Accept("atomic");
  const TokenSpan rest = reader.TakeRest();
  if (rest.empty() || !rest.back().Is("end")) reader.Fail();

  for (TokenReader body(rest.first(rest.size() - 1)); !body.AtEnd(); body.Accept(";")) {
    if (body.Peek().IsAny("begin commit end rollback savepoint release"))
      throw Error(Code::NotSupported,
                  "A procedure runs within its caller's transaction, and cannot control it");
    if (!body.Peek().IsAny("select values with insert replace update delete create alter drop set call "
                           "return message waitfor") ||
        (body.Peek().Is("create") && body.Peek(1).IsAny("procedure function")))
      body.Fail();
    const TokenSpan statement = body.TakeUntil(";");
    if (statement[0].Is("return") && statement.size() > 1 && !FReturnType) FReturnType = {Domain::Int};
    FBody.push_back({ParseStatement(statement), IsResultSelect(statement)});
  }
}

bool Procedure::GivesResults() const { return std::ranges::any_of(FBody, &Step::givesResult); }

OwnedValue Procedure::Run(const Execution& execution, std::span<OwnedValue> arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) Convert(arguments[i], FParameters[i]);
  OwnedValue returned = FNative ? FNative(execution.connection, arguments) : RunBody(execution, arguments);
  if (!FReturnType) return OwnedValue(Value::OfInteger(0));
  Convert(returned, {FName.name, *FReturnType});
  return returned;
}

OwnedValue Procedure::RunBody(const Execution& execution, std::span<OwnedValue> arguments) {
  Variables variables(&execution.variables.GetOutermost());
  for (std::size_t i = 0; i < arguments.size(); ++i)
    variables.Create(FParameters[i].name, FParameters[i].type).value = std::move(arguments[i]);

  Frame& frame = *execution.frame;
  for (auto step = FBody.begin(); step != FBody.end() && !frame.returned; ++step) {
    execution.connection.CheckInterrupt();
    Results unwanted;
    step->statement->Run({.connection = execution.connection,
                          .schema = execution.schema,
                          .variables = variables,
                          .results = step->givesResult ? execution.results : unwanted,
                          .frame = &frame});
  }
  if (execution.results.GetCount() > 0 && !FResultColumns.empty()) NameResult(execution.results[0]);

  for (std::size_t i = 0; i < arguments.size(); ++i)
    arguments[i] = std::move(variables.Get(FParameters[i].name).value);
  return std::move(frame.returned).value_or(OwnedValue());
}

void Procedure::NameResult(ResultSet& set) const {
  if (set.query->columns.size() != FResultColumns.size())
    throw Error(Code::Syntax,
                "The first result of " + FName.name + " does not have the columns that it declares");
  auto named = std::make_shared<Translation>(*set.query);
  named->columns = FResultColumns;
  set.query = std::move(named);
}

}  // namespace embedded
