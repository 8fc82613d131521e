#include <algorithm>

#include "embedded/procedure/ProcedureStatements.h"
#include "embedded/procedure/ProcedureStore.h"
#include "embedded/statement/Query.h"
#include "embedded/values/HostValues.h"

namespace embedded {
namespace {

constexpr int kDeepestCall = 64;

bool SameColumns(std::span<const Column> a, std::span<const Column> b) {
  return std::ranges::equal(
      a, b, [](const Column& x, const Column& y) { return SameName(x.name, y.name) && x.type == y.type; });
}

const Token* HostVariableOf(const Expression& argument) {
  const Token* token = argument.GetSoleToken();
  return token && token->kind == Token::Kind::HostVariable ? token : nullptr;
}

class Call final : public Statement {
 public:
  explicit Call(TokenReader& reader) {
    if (reader.Peek().kind == Token::Kind::HostVariable) {
      FReturnTo = &reader.Next();
      reader.Expect("=");
    }
    reader.Expect("call");
    FName = reader.ExpectQualifiedName();
    if (reader.Accept("( )") || !reader.Accept("(")) return;
    do FArguments.emplace_back(reader, ",");
    while (reader.Accept(","));
    reader.Expect(")");
    FTokens = reader.Since(0);
  }

  Description Describe(const Execution& execution) override {
    Resolve(execution);
    return {FProcedure->GivesResults() ? Description::Kind::CallWithResults : Description::Kind::Call,
            Outputs()};
  }

  void DescribeInputs(const Execution& execution, std::span<Input> inputs) override {
    Resolve(execution);
    // A host variable is read if any of its uses is not that of a pure output.
    std::vector<const Token*> pureOutputs{FReturnTo};
    if (FReturnTo) inputs[FReturnTo->hostVariable] = {ReturnValue(), false, true};
    for (std::size_t i = 0; i < FArguments.size(); ++i) {
      const Token* host = HostVariableOf(FArguments[i]);
      if (!host) continue;
      const Input& parameter = FProcedure->GetParameters()[i];
      Input& input = inputs[host->hostVariable];
      input = {parameter, false, input.out || parameter.out};
      if (!parameter.in) pureOutputs.push_back(host);
    }
    for (const Token& token : FTokens)
      if (token.kind == Token::Kind::HostVariable && std::ranges::count(pureOutputs, &token) == 0)
        inputs[token.hostVariable].in = true;
  }

  Outcome Run(const Execution& execution) override {
    Resolve(execution);
    const std::vector<Input>& parameters = FProcedure->GetParameters();
    std::vector<OwnedValue> arguments(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i)
      if (parameters[i].in) arguments[i] = FArguments[i].Evaluate(execution);

    Frame frame{execution.frame, execution.frame ? execution.frame->depth + 1 : 1};
    if (frame.depth > kDeepestCall) throw Error(Code::NotSupported, "Procedures call each other too deeply");
    Execution inner = execution;
    inner.frame = &frame;
    // The connection's variables are not in the savepoint, so the outermost call keeps their values to give
    // them back when it fails.
    std::optional<Variables> before;
    if (!execution.frame) before.emplace(execution.variables.GetOutermost());
    try {
      const OwnedValue returned = FProcedure->Run(inner, arguments);
      Deliver(execution, returned, arguments);
      if (frame.savepoint) frame.savepoint->Keep();
    } catch (...) {
      if (before) execution.variables.GetOutermost() = std::move(*before);
      throw;
    }
    return {};
  }

 private:
  /// Any connection may have replaced the procedure since the last time.
  void Resolve(const Execution& execution) {
    StoredProcedure stored = FindProcedure(execution.connection, FName);
    if (!FProcedure || FProcedure->GetText() != stored.text) {
      auto replacing = std::make_unique<Procedure>(std::move(stored.text), stored.native);
      // A caller's descriptor has the places of the outputs that the statement was prepared with, and the
      // call keeps failing until it is prepared again. A call within a body has none, and follows the
      // procedure.
      const std::size_t count = FArguments.size();
      if (FProcedure && !execution.frame && FProcedure->GetParameters().size() == count &&
          replacing->GetParameters().size() == count &&
          !SameColumns(OutputsOf(*FProcedure), OutputsOf(*replacing)))
        throw Error(Code::SchemaChanged);
      FProcedure = std::move(replacing);
    }
    if (const std::size_t count = FProcedure->GetParameters().size(); count != FArguments.size())
      throw Error(Code::BadArgument, FName.name + " takes " + std::to_string(count) + " arguments, not " +
                                         std::to_string(FArguments.size()));
  }

  Column ReturnValue() const { return ReturnValueOf(*FProcedure); }
  static Column ReturnValueOf(const Procedure& procedure) {
    return {procedure.GetName().name, procedure.GetReturnType().value_or(DataType{Domain::Int})};
  }

  bool IsOutput(std::size_t argument) const { return IsOutputOf(*FProcedure, argument); }
  bool IsOutputOf(const Procedure& procedure, std::size_t argument) const {
    return procedure.GetParameters()[argument].out && HostVariableOf(FArguments[argument]);
  }

  std::vector<Column> Outputs() const { return OutputsOf(*FProcedure); }
  /// Those that `procedure` would give this call, which must have an argument for each of its parameters.
  std::vector<Column> OutputsOf(const Procedure& procedure) const {
    std::vector<Column> outputs;
    if (FReturnTo) outputs.push_back(ReturnValueOf(procedure));
    for (std::size_t i = 0; i < FArguments.size(); ++i)
      if (IsOutputOf(procedure, i)) outputs.push_back(procedure.GetParameters()[i]);
    return outputs;
  }

  void Deliver(const Execution& execution, const OwnedValue& returned,
               std::span<const OwnedValue> arguments) const {
    std::vector<Value> row;
    if (FReturnTo) row.push_back(returned.Get());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const Token* token = FArguments[i].GetSoleToken();
      if (IsOutput(i))
        row.push_back(arguments[i].Get());
      else if (FProcedure->GetParameters()[i].out && token && token->IsName() && !token->Is("null"))
        execution.variables.Get(token->Unquoted()).Assign(arguments[i].Get());
    }
    if (execution.outputs) WriteRow(EntriesOf(execution.outputs, row.size()), row, Outputs(), Cutting::Never);
  }

  TokenSpan FTokens;  ///< Of a call with arguments.
  const Token* FReturnTo = nullptr;
  QualifiedName FName;
  std::vector<Expression> FArguments;
  std::unique_ptr<Procedure> FProcedure;
};

}  // namespace

std::unique_ptr<Statement> ParseCall(TokenReader& reader) { return std::make_unique<Call>(reader); }

}  // namespace embedded
