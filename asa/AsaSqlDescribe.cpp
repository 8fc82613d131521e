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

/// As many rows as one descriptor has entries for.
int RowsPerBlock(int wanted, int columns) {
  return std::min(wanted, esql::kMaxEntries / std::max(columns, 1));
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

}  // namespace kestrune
