#pragma once

#include "embedded/statement/Statement.h"
#include "embedded/values/Convert.h"

namespace embedded {

/// Tokens that SQLite runs. They are translated and compiled once, and again only after a change of schema.
class Query {
 public:
  Query(TokenSpan tokens, Form form) : FTokens(tokens), FForm(form) {}

  /// For the present schema.
  const Translation& Compile(const Execution& execution);
  /// As last compiled, which is for the present schema right after a run.
  const Translation& GetTranslation(const Execution& execution) {
    return FStatement ? *FTranslation : Compile(execution);
  }
  /// Of a compiled statement: whether it changes the file. Kept from the compiling, as each run asks.
  bool Writes() const { return FWrites; }

  /// Adds a result set if the statement has columns. It runs to the end, unless the execution is `streamed`
  /// and the statement only reads: then the set may take the statement along, still running.
  void Run(const Execution& execution, Results& results);

 private:
  void CompileAnew(const Execution& execution);
  Value ParameterValue(const Execution& execution, std::size_t parameter);
  void Bind(const Execution& execution, std::size_t parameter, bool copied);
  bool Start(const Execution& execution);
  void Collect(const Execution& execution, bool atRow, ResultSet& set);
  bool StepOn();

  TokenSpan FTokens;
  Form FForm;
  std::shared_ptr<const Translation> FTranslation;
  SqliteStatement FStatement;
  int FSchemaVersion = 0;
  /// Runs of the compiled program, up to the one at which it is looked at: a program that runs again is worth
  /// the look, and most that run once are not.
  int FRuns = 0;
  /// Whether the program only reads and runs straight through to a row at most, as far as the look has found,
  /// so that its one row ends its run: a step more would only find that none follows.
  bool FAtMostOneRow = false;
  bool FWrites = false;
  std::vector<std::string> FBuffers;  ///< One for each parameter.
  /// A parameter that a host value fills, and the values that it takes as they are: those that its column
  /// stores unchanged when it stores the value, and those that `ToComparable` would give back unchanged when
  /// it is compared.
  struct DirectInput {
    std::size_t hostVariable;
    std::optional<StoredForm> stored;  ///< None for a comparison.

    bool Takes(const Value& value) const {
      if (stored) return stored->Holds(value);
      return ComparesAsItIs(value);
    }
  };
  std::vector<std::optional<DirectInput>> FDirectInputs;  ///< One for each parameter.
};

/// An expression outside a query.
class Expression {
 public:
  /// Takes the tokens up to one of `ends`.
  Expression(TokenReader& reader, std::string_view ends);

  /// Its token, when it has no more than one.
  const Token* GetSoleToken() const { return FTokens.size() == 1 ? FTokens.data() : nullptr; }
  OwnedValue Evaluate(const Execution& execution);

 private:
  TokenSpan FTokens;
  Query FQuery;
};

}  // namespace embedded
