#pragma once

#include "embedded/statement/Query.h"

namespace embedded {

/// A statement that SQLite runs: a query, a change or a definition.
class SqlStatement final : public Statement {
 public:
  explicit SqlStatement(TokenSpan tokens);

  Description Describe(const Execution& execution) override;
  void DescribeInputs(const Execution& execution, std::span<Input> inputs) override;
  Outcome Run(const Execution& execution) override;

 private:
  enum class Role { Data, Definition, Savepoint, Maintenance };

  static Role RoleOf(const Token& verb);
  Outcome RunQuery(const Execution& execution);
  // Kept out of the runs of a query, which they would slow down.
  [[gnu::noinline]] Outcome RunDefinition(const Execution& execution);
  [[gnu::noinline]] Outcome RunChange(const Execution& execution);
  Outcome SelectInto(const Execution& execution);
  void Define(const Execution& execution);

  Query FQuery;
  Role FRole;
};

}  // namespace embedded
