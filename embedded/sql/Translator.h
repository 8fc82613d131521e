#pragma once

#include "embedded/sql/Rewriter.h"
#include "embedded/sql/Scope.h"

namespace embedded {

/// The work behind `Translate`: one descent through a statement that resolves its names, infers its types and
/// notes what must be rewritten. It leaves to SQLite every check that it does not need for that.
class Translator {
 public:
  Translator(TokenSpan tokens, Form form, Schema& schema, Variables* variables)
      : FReader(tokens), FRewriter(tokens), FForm(form), FSchema(schema), FVariables(variables) {}

  Translation Run();

 private:
  static constexpr std::string_view kAfterSelectList =
      "into from where group having window order limit union except intersect returning on ;";

  struct Operand {
    TokenRange range;
    DataType type;
    bool nullable = true;
    const TableColumn* column = nullptr;  ///< When it is nothing but a column.
    std::vector<Operand> row;             ///< When it is a list in parentheses.
  };

  /// How tightly operators bind, from the loosest.
  enum class Level { None, Or, And, Not, Equality, Order, Bits, Sum, Product, Concatenation, Collate, Sign };

  struct SelectList {
    std::vector<Column> columns;
    std::vector<std::string> origins;  ///< As in `BaseTable`.
    std::vector<Column> aliases;
  };

  /// A select that gives one row for each row of one table.
  struct PlainSelect {
    Source source;
    std::vector<std::string> origins;
    std::size_t listEnd = 0;
    std::size_t fromEnd = 0;
  };

  struct QueryInfo {
    std::vector<Column> columns;
    std::optional<PlainSelect> plain;
  };

  /// Keeps the descent from running out of stack.
  class Nesting {
   public:
    explicit Nesting(int& depth);
    ~Nesting() { --FDepth; }

   private:
    int& FDepth;
  };

  // Translator.cpp
  QueryInfo Statement(const Scope* outer);
  void Pragma();
  void KeepBaseTable(PlainSelect select);
  Source TableName();
  std::vector<std::string> NameList();
  std::size_t Position() const { return FReader.GetPosition(); }
  TokenRange Since(std::size_t first) const { return {first, Position() - 1}; }

  // TranslateQuery.cpp
  bool AtQuery(std::size_t ahead = 0) const { return FReader.Peek(ahead).IsAny("select values with"); }
  QueryInfo Query(const Scope* outer, bool definesCommonTable = false);
  void CommonTables(const Scope* outer);
  QueryInfo Select(Scope& scope);
  std::vector<Column> Values(Scope& scope);
  void SkipSelectList();
  SelectList ResultColumns(Scope& scope);
  void Into();
  void Window(Scope& scope);
  void Ordering(Scope& scope);
  void OrderAndLimit(Scope& scope);

  // TranslateSources.cpp
  void Sources(Scope& scope);
  void OneSource(Scope& scope);
  void JoinCondition(Scope& scope, std::size_t firstJoined, bool natural);
  std::optional<std::string> Alias();

  // TranslateExpression.cpp
  Operand Expression(Scope& scope, Level above = Level::None);
  std::vector<Operand> Expressions(Scope& scope);
  Level NextLevel() const;
  DataType Operation(Scope& scope, const Operand& left, Level level);
  void Predicate(Scope& scope, const Operand& left);
  DataType Arithmetic(const Operand& left, std::size_t operation, const Operand& right);
  void Compare(const std::vector<Operand>& operands);
  void Adapt(const Operand& value, const DataType& type);
  void Apply(const std::string& function, TokenRange range, const Column& target);
  void MapRows(TokenRange query, const std::string& function, const std::vector<Column>& targets);

  // TranslateOperand.cpp
  Operand Primary(Scope& scope);
  Operand Parenthesized(Scope& scope);
  Operand Name(Scope& scope);
  Operand Function(Scope& scope);
  DataType Cast(Scope& scope);
  DataType Case(Scope& scope);
  DataType If(Scope& scope);

  // TranslateChange.cpp
  void Insert(Scope& scope);
  void Update(Scope& scope);
  void Target(Scope& scope);
  void Assignments(Scope& scope);
  void StoredRow(Scope& scope, const std::vector<Column>& targets);
  void StoredQuery(const Scope* outer, const std::vector<Column>& targets);
  void Store(const Operand& value, const Column& target);

  // TranslateDefinition.cpp
  void Create();
  void Alter();
  void Drop();
  std::string NewName(bool owned);
  void Trigger();

  // TranslateColumns.cpp
  struct ColumnDefinition;
  void TableElements(const std::string& table);
  void AddedColumn(Scope& scope);
  ColumnDefinition ColumnHead();
  void Constraints(Scope& scope, ColumnDefinition* column);
  void Default(Scope& scope, ColumnDefinition& column);
  void FinishColumn(const ColumnDefinition& column);

  TokenReader FReader;
  Rewriter FRewriter;
  Form FForm;
  Schema& FSchema;
  Variables* FVariables;
  std::vector<Source> FCommonTables;
  int FDepth = 0;
  Translation FResult;
};

}  // namespace embedded
