#pragma once

#include <map>
#include <string>

#include "embedded/sql/Tokens.h"
#include "embedded/values/DataType.h"
#include "embedded/values/Value.h"

namespace embedded {

/// It always holds NULL or a value of its type.
struct Variable {
  std::string name;
  DataType type;
  OwnedValue value;

  /// Converts to the variable's type.
  void Assign(const Value& next);
  /// `set v = v || more` for a variable without a length limit, in time linear in the size of `more`.
  void Append(const Value& more);
};

/// A connection's server variables, or a running procedure's parameters in front of them.
class Variables {
 public:
  explicit Variables(Variables* outer = nullptr) : FOuter(outer) {}

  /// The server variables.
  Variables& GetOutermost() { return FOuter ? *FOuter : *this; }

  /// NULL at first. Throws when the name is taken.
  Variable& Create(const std::string& name, const DataType& type);
  void Drop(std::string_view name);

  Variable* Find(std::string_view name);
  /// Throws when there is none.
  Variable& Get(std::string_view name);

 private:
  Variables* FOuter;
  std::map<std::string, Variable, NameOrder> FItems;
};

}  // namespace embedded
