#include "asacomponents/AsaDataset.h"

#include "platform/db/DataSource.h"
#include "platform/rtl/Properties.h"

namespace kestrune {

const vcl::TClass& TAsaCustomDataset::Class() {
  static const auto info = vcl::DescribeClass<TAsaCustomDataset, TVeluneCustomDataset>("TAsaCustomDataset");
  return info;
}

void TAsaCustomDataset::SetCursorType(TAsaCursorType value) {
  if (value != GetCursorType()) CheckInactive();
  GetAsaSQL().SetCursorType(value);
}

std::string TAsaCustomDataset::QueryUniqueFields() const {
  return "select column_name from sys.syscolumn, sys.systable where "
         "(sys.systable.table_id=sys.syscolumn.table_id) and (sys.systable.table_name=:table_name) and "
         "(pkey='Y')";
}

const vcl::TClass& TAsaDataset::Class() {
  using T = TAsaDataset;
  static const auto info = vcl::DescribeClass<T, TAsaCustomDataset>(
      "TAsaDataset", {
                         vcl::Property("CursorType", &T::GetCursorType, &T::SetCursorType, actDefault),
                         vcl::Property("DataSource", &T::GetDataSource, &T::SetDataSource),
                         vcl::ObjectProperty("Params", &T::GetParams),
                         vcl::Property("ParamCheck", &T::GetParamCheck, &T::SetParamCheck, true),
                         vcl::Property("ReadOnly", &T::GetReadOnly, &T::SetReadOnly, true),
                         vcl::Property("Session", &T::GetSession, &T::SetSession),
                         vcl::ObjectProperty("SQL", &T::GetSQL),
                         vcl::Property("SyncInserts", &T::GetSyncInserts, &T::SetSyncInserts, false),
                     });
  return info;
}

}  // namespace kestrune
