#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DataSet.h"

namespace kestrune {

/// One column of an ORDER BY clause.
struct TVeluneIndexDef {
  std::string Name;
  bool Descending = false;
};

/// What a dataset has in place of an index: the ORDER BY columns of its text that are fields, in their order.
class TVeluneIndexDefs {
 public:
  explicit TVeluneIndexDefs(const vcl::TDataSet& dataSet) : FDataSet(dataSet) {}

  /// Replaces the definitions by those of `sql`.
  void Update(std::string_view sql);
  void Clear();

  int GetCount() const { return static_cast<int>(FItems.size()); }
  const TVeluneIndexDef& GetItem(int index) const;
  std::vector<vcl::TField*> GetFields() const;

  /// Whether the text leaves no doubt that the rows come sorted by the first definition's field.
  bool GetLeadsOrder() const { return FLeadsOrder; }

 private:
  const vcl::TDataSet& FDataSet;
  std::vector<TVeluneIndexDef> FItems;
  bool FLeadsOrder = false;
};

}  // namespace kestrune
