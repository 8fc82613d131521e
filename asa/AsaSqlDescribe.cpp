/// From a described result to column definitions, row buffers and the descriptor that fills them.

#include <algorithm>

#include "asa/AsaSqlOperation.h"
#include "asa/BlobStream.h"
#include "asa/ColumnTypes.h"
#include "core/Product.h"

namespace kestrune {
namespace {

/// What a blob column takes in the row beyond `BlobSize`.
constexpr int kBlobFieldExtra = 4;
constexpr int kLongNameLength = 128;

/// As many rows as one descriptor has entries for.
int RowsPerBlock(int wanted, int columns) {
  return std::min(wanted, esql::kMaxEntries / std::max(columns, 1));
}

/// Whether a name fills the entry's field, and so may be the start of a longer one.
bool FillsNameField(const esql::Tsqlvar& entry) {
  return entry.sqlname.length >= std::ssize(entry.sqlname.data);
}

win::AnsiView TextIn(const esql::Tsqlvar& entry) {
  return vcl::AnsiOf(
      vcl::UpToZero({static_cast<const std::byte*>(entry.sqldata), std::size_t(entry.sqllen)}));
}

/// A descriptor whose entries have room for a name each; none when the library has no memory for that.
TAsaDescriptor AllocNames(const TAsaClient& client, int count, int maxLength) {
  TAsaDescriptor names = client.AllocDescriptorNoInd(count);
  for (esql::Tsqlvar& entry : names->Entries()) {
    entry.sqltype = esql::Type::String;
    entry.sqllen = static_cast<std::int16_t>(maxLength);
  }
  names->sqld = names->sqln;
  if (!client.FillDescriptor(names)) names.reset();
  return names;
}

}  // namespace

/// Describes a statement into the descriptor or, without one, the open cursor.
TAsaDescriptor TAsaSQL::Described(TAsaDescriptor descriptor, esql::StatementNumber* statement,
                                  esql::Describe kind) {
  if (statement)
    FClient->dbpp_describe.Holding(nullptr, szVeluneLibraryShortAnsiName, statement, descriptor.get(), kind);
  else
    FClient->dbpp_describe_cursor.Holding(FCursorName.c_str(), descriptor.get(), kind);
  VerifySuccess();
  return descriptor;
}

void TAsaSQL::InternalDescribePrepare() {
  const auto describe = [&](int entries) {
    return Described(FClient->AllocDescriptorNoInd(entries), &stmt_open, esql::Describe::Output);
  };
  const int columns = describe(0)->sqld;
  FFetchCount = RowsPerBlock(GetMaxFetchCount(), columns);
  LayOutColumns(describe(columns * FFetchCount), columns, &stmt_open);
}

void TAsaSQL::InternalDescribeOpen(bool readOnly) {
  const auto describe = [&](int entries) {
    return Described(FClient->AllocDescriptorNoInd(entries), nullptr, esql::Describe::Output);
  };
  ForgetColumns();
  const int columns = describe(0)->sqld;
  TAsaDescriptor descriptor = describe(columns);
  const bool anyBlob = std::ranges::any_of(descriptor->Entries(), [](const esql::Tsqlvar& entry) {
    return IsBlobType(AttributesOf(entry, 0).DataType);
  });
  if (readOnly && !anyBlob) FFetchCount = RowsPerBlock(GetMaxFetchCount(), columns);
  if (FFetchCount > 1) {
    descriptor.reset();
    descriptor = describe(columns * FFetchCount);
  }
  LayOutColumns(std::move(descriptor), columns, nullptr);
}

void TAsaSQL::ForgetColumns() {
  sqlda_open.reset();
  InternalFreeOpenBuffer();
  FFieldDefs.Clear();
  FFetchCount = 1;
}

/// `descriptor` has the columns in its first entries, and room for `FFetchCount` rows of them.
void TAsaSQL::LayOutColumns(TAsaDescriptor descriptor, int columns, esql::StatementNumber* statement) {
  descriptor->sqld = descriptor->sqln;
  const std::span<esql::Tsqlvar> entries = descriptor->Entries();
  // When the long names can't be had, the columns keep the short ones.
  const TNames names = DescribeNames(entries.first(columns), statement, kLongNameLength);
  for (int column = 0; column < columns; ++column)
    InternalInitFieldDef(FFieldDefs, entries[column], names.Names[column], GetBlobSize() + kBlobFieldExtra);

  FRecordSize = FFieldDefs.Size();
  FNullsBufSize = columns * static_cast<int>(sizeof(std::int16_t));
  InternalAllocOpenBuffer();
  for (const TVeluneFieldDef& def : FFieldDefs) {
    if (IsBlobType(def.GetDataType())) FBlobManager.AddBlob(InternalCreateBlobStream(def.GetName()));
    for (std::size_t row = 0; row < static_cast<std::size_t>(FFetchCount); ++row) {
      const std::size_t index = row * columns + def.GetFieldNo();
      entries[index] = entries[def.GetFieldNo()];
      entries[index].sqldata = FBuffer.data() + row * FRecordSize + def.GetOffset();
      entries[index].sqlind = FNullsBuffer.data() + index * sizeof(std::int16_t);
    }
  }
  sqlda_open = std::move(descriptor);
}

std::string TAsaSQL::NameOf(const esql::Tsqlvar& entry) const {
  return FromClient(esql::TextOf<win::AnsiView>(entry.sqlname.data));
}

/// The names of described entries, for which it asks the library again when one of them may have been cut.
TAsaSQL::TNames TAsaSQL::DescribeNames(std::span<const esql::Tsqlvar> entries,
                                       esql::StatementNumber* statement, int maxLength) {
  TNames result;
  for (const esql::Tsqlvar& entry : entries) result.Names.push_back(NameOf(entry));
  if (sql_lib_version <= 4 || std::ranges::none_of(entries, FillsNameField)) return result;

  result.AreWhole = false;
  const TAsaDescriptor names = AllocNames(*FClient, static_cast<int>(entries.size()), maxLength);
  if (!names) return result;
  FClient->dbpp_describe_names.Holding(nullptr, statement ? szVeluneLibraryShortAnsiName : nullptr, statement,
                                       statement ? nullptr : FCursorName.c_str(), names.get(),
                                       esql::kDescribeLongNames, esql::Names::Columns);
  if (FClient->SqlCode() < 0) return result;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (FillsNameField(entries[i])) result.Names[i] = FromClient(TextIn(names->Entries()[i]));
  result.AreWhole = true;
  return result;
}

/// Adds the definition of a described column or output, and makes its entry ask for that form.
void TAsaSQL::InternalInitFieldDef(TVeluneFieldDefs& defs, esql::Tsqlvar& entry, std::string_view name,
                                   int maxLength) {
  TVeluneFieldAttributes attributes = AttributesOf(entry, maxLength);
  if (&defs == &FFieldDefs) {
    InternalAddFieldDef(defs, name, attributes);
  } else {
    // An output is found by the server's name, whatever the columns are called, and has no stream that could
    // tell the length of its bytes.
    if (attributes.DataType == vtBlob) attributes.ExtDataType = esql::Type::Binary;
    defs.AddFieldDef(name, attributes);
  }
  entry.sqltype = static_cast<std::int16_t>(attributes.ExtDataType | (entry.sqltype & esql::kNullable));
  entry.sqllen = static_cast<std::int16_t>(attributes.Size);
}

TVeluneBlobManager::TBlob TAsaSQL::InternalCreateBlobStream(const std::string& fieldName) {
  return std::make_shared<TAsaBlobStream>(fieldName);
}

std::string TAsaSQL::GetTableName() {
  std::string name;
  if (GetOpened() && sql_lib_version > 4) {
    if (const TAsaDescriptor names = AllocNames(*FClient, 1, kLongNameLength)) {
      FClient->dbpp_describe_names.Quietly(nullptr, nullptr, nullptr, FCursorName.c_str(), names.get(),
                                           esql::kDescribeLongNames, esql::Names::Table);
      if (FClient->SqlCode() == esql::Code::Ok) name = FromClient(TextIn(names->Entries()[0]));
    }
  }
  return name.empty() ? TVeluneSQL::GetTableName() : name;
}

}  // namespace kestrune
