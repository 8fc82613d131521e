#include "dataset/CustomDataset.h"

#include "core/SqlExtractors.h"
#include "core/Util.h"
#include "dataset/SqlText.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Scope.h"

namespace kestrune {

const vcl::TClass& TVeluneCustomDataset::Class() {
  static const auto info = vcl::DescribeClass<TVeluneCustomDataset, TVeluneDataset>("TVeluneCustomDataset");
  return info;
}

void TVeluneCustomDataset::SetReadOnly(bool value) {
  if (value != FReadOnly) CheckUnPrepared();
  FReadOnly = value;
}

void TVeluneCustomDataset::SetSyncInserts(bool value) {
  if (value != FSyncInserts) CheckInactive();
  FSyncInserts = value;
}

void TVeluneCustomDataset::ExecSQL() {
  CheckInactive();
  SetDBFlag(dbfExecSQL, true);
  vcl::TryFinally([this] { CreateCursor(false); }, [this] { SetDBFlag(dbfExecSQL, false); });
}

std::string TVeluneCustomDataset::PSGetTableName() const {
  return ZelGetTableNameFromSQL(TrimSQL(FSQL.GetText()));
}

std::optional<vcl::TIndexDef> TVeluneCustomDataset::PSGetDefaultOrder() const {
  if (FIndexFields.GetCount() == 0) return {};
  vcl::TIndexDef order;
  for (int i = 0; i < FIndexFields.GetCount(); ++i) {
    const TVeluneIndexDef& column = FIndexFields.GetItem(i);
    ZelConcateField(column.Descending ? order.DescFields : order.Fields, ";", column.Name);
  }
  return order;
}

void TVeluneCustomDataset::PSSetCommandText(std::string_view commandText) {
  if (!commandText.empty()) FSQL.SetText(commandText);
}

}  // namespace kestrune
