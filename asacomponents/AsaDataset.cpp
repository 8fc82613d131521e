#include "asacomponents/AsaDataset.h"

#include "platform/db/DataSource.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Scope.h"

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

int TAsaCustomDataset::PSExecuteStatement(std::string_view sql, const vcl::TParams& params,
                                          std::unique_ptr<vcl::TDataSet>* resultSet) {
  const bool wasSet = SetDBFlag(dbfProvider, true);
  int rowsAffected = 0;
  vcl::TryFinally(
      [&] {
        auto statement = std::make_unique<TAsaCustomDataset>();
        statement->SetSession(GetSession());
        statement->GetSQL().SetText(sql);
        statement->GetParams().Assign(params);
        resultSet ? statement->Open() : statement->ExecSQL();
        rowsAffected = statement->GetRowsAffected();
        if (resultSet) *resultSet = std::move(statement);
      },
      [&] {
        if (!wasSet) SetDBFlag(dbfProvider, false);
      });
  return rowsAffected;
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
