/*
 * Keeps the list of a dataset's columns, with names that are unique without regard to case and
 * numbers that follow the order of adding. Update has the dataset fill the list once, until
 * SetUpdated(false) calls for it again.
 */
#include "platform/db/FieldDefs.h"

#include <array>

#include "platform/db/DataSet.h"
#include "platform/windows/Collation.h"

namespace vcl {

std::string_view FieldTypeName(TFieldType type) {
  // The names stand in the order of TFieldType, so a new type needs its name at the same position.
  static constexpr std::array<std::string_view, ftWideMemo + 1> kNames = {
      "Unknown",  "String",  "Integer", "LargeInt", "Float", "Currency", "Date",       "Time",
      "DateTime", "Boolean", "Bytes",   "VarBytes", "Memo",  "Blob",     "WideString", "WideMemo"};
  return kNames.at(type);
}

void TFieldDefs::Add(std::string_view name, TFieldType type, int size) {
  if (IndexOf(name) >= 0) DatabaseErrorFmt(SDuplicateFieldName, {name}, &FDataSet);
  if (size < 0) DatabaseError(SInvalidFieldSize, &FDataSet);
  // The count is taken before the append, so the first column gets number 1.
  FItems.push_back({std::string(name), type, size, GetCount() + 1});
}

const TFieldDef& TFieldDefs::GetItem(int index) const {
  CheckListIndex(index, GetCount());
  return FItems[index];
}

int TFieldDefs::IndexOf(std::string_view name) const {
  for (int i = 0; i < GetCount(); ++i)
    if (win::SameText(FItems[i].Name, name)) return i;
  return -1;
}

void TFieldDefs::Update() {
  if (FUpdated) return;
  FDataSet.InitFieldDefs();
  // Set only after the filling succeeded; if that raises, the next call tries again.
  FUpdated = true;
}

}  // namespace vcl
