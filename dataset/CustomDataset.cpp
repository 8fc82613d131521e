#include "dataset/CustomDataset.h"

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

}  // namespace kestrune
