#include "embedded/procedure/ProcedureStatements.h"

#include "embedded/procedure/ProcedureStore.h"
#include "embedded/statement/Commands.h"
#include "embedded/statement/Query.h"

namespace embedded {

std::unique_ptr<Statement> ParseCreateProcedure(TokenReader& reader) {
  reader.TakeRest();
  auto parsed = std::make_unique<Procedure>(std::string(SourceOf(reader.Since(0))));
  return MakeCommand([procedure = std::move(parsed)](const Execution& execution) {
    const std::int64_t owner = execution.OwnerOfNew(procedure->GetName());
    execution.Change([&] { AddProcedure(execution.connection.GetDatabase(), owner, *procedure); });
  });
}

std::unique_ptr<Statement> ParseDropProcedure(TokenReader& reader) {
  return MakeCommand([name = reader.ExpectQualifiedName()](const Execution& execution) {
    Connection& connection = execution.connection;
    const StoredProcedure procedure = FindProcedure(connection, name);
    execution.RequireRightsOver(procedure.ownerId, "drop another user's procedure");
    execution.Change([&] { RemoveProcedure(connection.GetDatabase(), procedure); });
  });
}

std::unique_ptr<Statement> ParseReturn(TokenReader& reader) {
  std::optional<Expression> expression;
  if (!reader.AtEnd()) expression.emplace(reader, ";");
  return MakeCommand([value = std::move(expression)](const Execution& execution) mutable {
    if (!execution.frame) throw Error(Code::Syntax, "Syntax error: \"return\" stands outside a procedure");
    execution.frame->returned = value ? value->Evaluate(execution) : OwnedValue();
  });
}

}  // namespace embedded
