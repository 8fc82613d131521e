/*
 * Rebuilds the sort columns from a statement and finds their fields again by name. Names and
 * directions come as two lists parted by semicolons, matched by position.
 */
#include "dataset/IndexDefs.h"

#include <algorithm>

#include "core/SqlExtractors.h"
#include "core/Util.h"
#include "dataset/SqlText.h"

namespace kestrune {

void TVeluneIndexDefs::Update(std::string_view sql) {
  Clear();
  std::string directions;
  const std::string names = ZelGetOrderByFromSQL(sql, directions);
  const auto count = std::ranges::count(names, ';') + 1;
  // Items count from 1: "A;B" has one separator and gives two passes.
  for (int item = 1; item <= count; ++item) {
    const std::string name(vcl::Trim(ZelExtractField(names, ";", item)));
    if (FDataSet.FindField(name)) FItems.push_back({name, ZelExtractField(directions, ";", item) == "DESC"});
  }
  // Columns without a field were skipped, so the first definition may be a later ORDER BY column.
  FLeadsOrder = !FItems.empty() && IsSortedBy(sql, FItems[0].Name, FItems[0].Descending);
}

void TVeluneIndexDefs::Clear() {
  FItems.clear();
  FLeadsOrder = false;
}

const TVeluneIndexDef& TVeluneIndexDefs::GetItem(int index) const {
  vcl::CheckListIndex(index, GetCount());
  return FItems[index];
}

std::vector<vcl::TField*> TVeluneIndexDefs::GetFields() const {
  std::vector<vcl::TField*> fields(FItems.size());
  std::ranges::transform(FItems, fields.begin(),
                         [this](const TVeluneIndexDef& def) { return &FDataSet.FieldByName(def.Name); });
  return fields;
}

}  // namespace kestrune
