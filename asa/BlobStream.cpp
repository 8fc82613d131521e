#include "asa/BlobStream.h"

#include "asa/AsaSqlOperation.h"
#include "asa/ColumnTypes.h"

namespace kestrune {

bool TAsaBlobStream::IsWideMemo() const { return GetFieldExtType() == esql::Type::NString; }

std::optional<vcl::TBytes> TAsaBlobStream::InternalLoad() {
  auto& sql = static_cast<TAsaSQL&>(GetManager()->GetSQL());
  TAsaClient& client = *sql.FClient;
  const auto column = static_cast<std::uint16_t>(GetFieldNo() + 1);
  vcl::TBytes value;

  const bool loaded = sql.Run([&] {
    if (sql.GetOpened()) sql.RecoverPosition();
    vcl::TBytes buffer(esql::kMaxEntryLength);
    const TAsaDescriptor descriptor = client.AllocSingle(esql::Type::Binary, buffer.data(), buffer.size());

    for (bool more = true; more;) {
      client.dbpp_get_data.Holding(sql.FCursorName.c_str(), column, static_cast<std::int32_t>(value.size()),
                                   descriptor.get(), 0);
      more = client.SqlCode() == esql::Code::Truncated;
      if (!more && client.SqlCode() != esql::Code::Ok) sql.VerifySuccess();
      vcl::WriteAt(value, value.size(), CountedBytes(buffer));
    }
    return true;
  });
  if (!loaded) return std::nullopt;
  return value;
}

}  // namespace kestrune
