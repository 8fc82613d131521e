/// Positioning the cursor, describing its columns, and reading and writing the current row.

#include <algorithm>

#include "core/Sql.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

template <class T>
T AttributeOf(const TVeluneFieldDef* def, T (TVeluneFieldDef::*attribute)() const) {
  return def ? (def->*attribute)() : T{};
}

}  // namespace

void TVeluneSQL::RequireOpen() {
  if (!FOpened) RaiseMisuse(ZEL_ERR_CURS_NOT_OPENED);
}

void TVeluneSQL::RequireWritable() {
  if (FReadOnly) RaiseMisuse(ZEL_ERR_CURS_READ_ONLY);
}

/// A query by key fills one row of a block that has room for many, so clearing only what was written keeps a
/// short fetch short.
void TVeluneSQL::ClearBlock() {
  TakeOldRow();
  const std::size_t rows = std::min(FWrittenRows, FPreparedFetchCount);
  std::fill_n(FBuffer.begin(), rows * FRecordSize, std::byte{0});
  std::fill_n(FNullsBuffer.begin(), rows * FNullsBufSize, std::byte{0xFF});
  FWrittenRows = FPreparedFetchCount;
}

void TVeluneSQL::ShowBlockRow(int row) {
  const std::size_t at = row;
  std::copy_n(FBuffer.data() + at * FRecordSize, FRecordSize, FCurrBuffer.data());
  std::copy_n(FNullsBuffer.data() + at * FNullsBufSize, FNullsBufSize, FCurrNullsBuffer.data());
  FOldRowInBlock = row;
}

bool TVeluneSQL::MoveToFirst() {
  RequireOpen();
  ClearBlock();
  return InternalMoveToFirst();
}

bool TVeluneSQL::MoveToLast() {
  RequireOpen();
  ClearBlock();
  return InternalMoveToLast();
}

bool TVeluneSQL::MoveTo(int rowPos) {
  RequireOpen();
  ClearBlock();
  return InternalMoveTo(rowPos);
}

const TVeluneFieldDef* TVeluneSQL::Search(const TVeluneFieldDefs& defs, const vcl::Variant& designator) {
  if (const auto* name = designator.GetIf<std::string>()) return defs.FieldByName(*name);
  if (!designator.IsOrdinal()) return defs.FieldByName(SetVarToStr(designator));
  const double position = designator.ToDouble();
  return position >= 0 && position < defs.GetCount() ? defs.GetItem(static_cast<int>(position)) : nullptr;
}

void TVeluneSQL::RaiseFieldNotFound(const vcl::Variant& field) {
  RaiseMisuse(vcl::Format(ZEL_ERR_FIELD_NOT_FOUND, {SetVarToStr(field)}));
}

std::string TVeluneSQL::GetFieldName(int fieldNo) const {
  const TVeluneFieldDef* def = FFieldDefs.GetItem(fieldNo);
  return def ? def->GetName() : std::string();
}

TVeluneFieldTypes TVeluneSQL::GetFieldType(const vcl::Variant& field) const {
  return AttributeOf(GetField(field), &TVeluneFieldDef::GetDataType);
}

int TVeluneSQL::GetFieldSize(const vcl::Variant& field) const {
  return AttributeOf(GetField(field), &TVeluneFieldDef::GetSize);
}

int TVeluneSQL::GetFieldLength(const vcl::Variant& field) const {
  return AttributeOf(GetField(field), &TVeluneFieldDef::GetDisplayLen);
}

int TVeluneSQL::GetFieldPrecision(const vcl::Variant& field) const {
  return AttributeOf(GetField(field), &TVeluneFieldDef::GetPrecision);
}

int TVeluneSQL::GetFieldDecimals(const vcl::Variant& field) const {
  return AttributeOf(GetField(field), &TVeluneFieldDef::GetDecimals);
}

bool TVeluneSQL::GetFieldNulls(const vcl::Variant& field) const {
  return AttributeOf(GetField(field), &TVeluneFieldDef::GetNulls);
}

TVeluneBlobManager::TBlob TVeluneSQL::BlobOf(const TVeluneFieldDef& def) const {
  return IsBlobType(def.GetDataType()) ? FBlobManager.BlobByName(def.GetName()) : nullptr;
}

bool TVeluneSQL::IsFieldNull(const vcl::Variant& field) {
  return GetNullIndicator(FCurrNullsBuffer, RequireField(field).GetFieldNo());
}

vcl::Variant TVeluneSQL::GetBlobValue(const TVeluneFieldDef& def) {
  return GetFieldData(def.In(GetCurrBuffer()), def.GetDataType(), BlobOf(def).get());
}

vcl::Variant TVeluneSQL::GetOldValue(const vcl::Variant& field) {
  const TVeluneFieldDef& def = RequireField(field);
  const vcl::ByteView bytes = def.In(GetOldBuffer());
  // A blob that the old row holds whole is read from there, as its stream may have been written since.
  const auto blob = GetBlobTruncIndicator(GetOldNullsBuffer(), def.GetFieldNo()) ? BlobOf(def) : nullptr;
  if (!blob || !blob->GetIsDirty()) return GetFieldData(bytes, def.GetDataType(), blob.get());

  // The stream holds what was written; the value before that is still on the server. A stream of its own
  // hands it to the conversion as a written value, which is taken as it stands.
  const std::optional<vcl::TBytes> stored = blob->LoadStored();
  if (!stored) return vcl::Null;
  TVeluneBlobStream before(def.GetName());
  before.Truncate();
  before.Write(*stored);
  return GetFieldData(bytes, def.GetDataType(), &before);
}

void TVeluneSQL::SetFieldValue(const vcl::Variant& field, const vcl::Variant& value) {
  RequireWritable();
  const TVeluneFieldDef& def = RequireField(field);
  if (value.IsNull()) return ClearColumn(def, true);
  const bool isAnsiColumn = def.GetDataType() == vtString || def.GetDataType() == vtMemo;
  if (isAnsiColumn && value.IsString() && !win::TryToAnsi(value.ToString()))
    RaiseMisuse(vcl::Format(ZEL_ERR_NOT_ANSI, {def.GetName()}));
  if ((def.GetDataType() == vtString || def.GetDataType() == vtWideString) && value.IsString())
    RequireNoZeroChar(value.ToString(), def.GetName());
  PutFieldData(def.In(GetCurrBuffer()), def.GetDataType(), value, BlobOf(def).get());
  PutNullIndicator(FCurrNullsBuffer, def.GetFieldNo(), false);
}

bool TVeluneSQL::IsColumnDirty(const TVeluneFieldDef& def) {
  const int fieldNo = def.GetFieldNo();
  if (GetNullIndicator(FCurrNullsBuffer, fieldNo) != GetNullIndicator(GetOldNullsBuffer(), fieldNo))
    return true;
  if (const auto blob = BlobOf(def)) return blob->GetIsDirty();
  const vcl::ByteView current = def.In(GetCurrBuffer());
  const vcl::ByteView old = def.In(GetOldBuffer());
  if (def.GetDataType() == vtString) return !std::ranges::equal(vcl::UpToZero(current), vcl::UpToZero(old));
  return !std::ranges::equal(current, old);
}

bool TVeluneSQL::IsFieldDirty(const vcl::Variant& field) { return IsColumnDirty(RequireField(field)); }

bool TVeluneSQL::IsDirty() {
  RequireOpen();
  return std::ranges::any_of(FFieldDefs, [this](const TVeluneFieldDef& def) { return IsColumnDirty(def); });
}

void TVeluneSQL::ClearColumn(const TVeluneFieldDef& def, bool isNull) {
  std::ranges::fill(def.In(GetCurrBuffer()), std::byte{});
  PutNullIndicator(FCurrNullsBuffer, def.GetFieldNo(), isNull);
  // Otherwise a blob that is cleared to the empty value would keep, or copy, the fetched one.
  if (const auto blob = BlobOf(def); blob && !isNull) blob->Truncate();
}

void TVeluneSQL::ClearField(std::string_view name) {
  if (const TVeluneFieldDef* def = FFieldDefs.FieldByName(name)) ClearColumn(*def, true);
}

void TVeluneSQL::ClearFieldNotNull(std::string_view name) {
  if (const TVeluneFieldDef* def = FFieldDefs.FieldByName(name)) ClearColumn(*def, false);
}

void TVeluneSQL::ClearRow(bool isNull) {
  RequireOpen();
  RequireWritable();
  for (const TVeluneFieldDef& def : FFieldDefs)
    if (def.GetKeyIndicator() != kiHiddenKeyField) ClearColumn(def, isNull);
}

}  // namespace kestrune
