#pragma once

/// The statements that work on the connection itself. Each parser starts after the statement's first words.

#include "embedded/statement/Statement.h"

namespace embedded {

/// A statement that does `action(const Execution&)` and has nothing to describe.
template <class Action>
std::unique_ptr<Statement> MakeCommand(Action action) {
  class Command final : public Statement {
   public:
    explicit Command(Action&& work) : FAction(std::move(work)) {}
    Outcome Run(const Execution& execution) override {
      FAction(execution);
      return {};
    }

   private:
    Action FAction;
  };
  return std::make_unique<Command>(std::move(action));
}

/// A declared type, up to one of `ends`.
DataType ParseType(TokenReader& reader, std::string_view ends);

std::unique_ptr<Statement> ParseCreateVariable(TokenReader& reader);
std::unique_ptr<Statement> ParseDropVariable(TokenReader& reader);
std::unique_ptr<Statement> ParseSet(TokenReader& reader);
std::unique_ptr<Statement> ParseMessage(TokenReader& reader);
std::unique_ptr<Statement> ParseDelay(TokenReader& reader);
std::unique_ptr<Statement> ParseGrantConnect(TokenReader& reader);
std::unique_ptr<Statement> ParseBegin(TokenReader& reader);
std::unique_ptr<Statement> ParseCommit(TokenReader& reader);
/// None for a rollback to a savepoint, which is SQLite's to run.
std::unique_ptr<Statement> ParseRollback(TokenReader& reader);

}  // namespace embedded
