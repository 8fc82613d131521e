#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedded/statement/Statement.h"

namespace embedded {

/// The body of a built-in procedure. `arguments` has the value of each parameter, already of its declared
/// type, and takes the outputs. It gives the return value.
using NativeBody = OwnedValue (*)(Connection& connection, std::span<OwnedValue> arguments);

/// A procedure or function, parsed from its `create` statement.
class Procedure {
 public:
  /// With a `native` body, the text ends before `begin`.
  explicit Procedure(std::string text, NativeBody native = nullptr);

  const std::string& GetText() const { return FText.GetText(); }
  const QualifiedName& GetName() const { return FName; }
  const std::vector<Input>& GetParameters() const { return FParameters; }
  /// As declared; an integer for a body that returns a value without that.
  const std::optional<DataType>& GetReturnType() const { return FReturnType; }
  const std::vector<Column>& GetResultColumns() const { return FResultColumns; }
  /// Whether the body has a `select` that becomes a result set.
  bool GivesResults() const;

  /// Runs the body in `execution`'s frame. The arguments and the result are as for a `NativeBody`.
  OwnedValue Run(const Execution& execution, std::span<OwnedValue> arguments);

 private:
  struct Step {
    std::unique_ptr<Statement> statement;
    bool givesResult;
  };

  void ParseHead(TokenReader& reader);
  void ParseBody(TokenReader& reader);
  OwnedValue RunBody(const Execution& execution, std::span<OwnedValue> arguments);
  void NameResult(ResultSet& set) const;

  SqlText FText;
  NativeBody FNative;
  QualifiedName FName;
  std::vector<Input> FParameters;
  std::optional<DataType> FReturnType;
  std::vector<Column> FResultColumns;
  std::vector<Step> FBody;
};

}  // namespace embedded
