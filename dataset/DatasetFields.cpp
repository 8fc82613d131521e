/// A dataset's record buffers, and the fields' access to them.

#include <algorithm>

#include "core/Errors.h"
#include "dataset/Dataset.h"

namespace kestrune {
namespace {

constexpr std::byte kAllNull{0xFF};

struct TFieldShape {
  vcl::TFieldType Type;
  int Size = 0;
};

TFieldShape ShapeOf(const TVeluneFieldDef& column) {
  switch (column.GetDataType()) {
    case vtString: return {vcl::ftString, column.GetSize() - 1};
    case vtInteger: return {vcl::ftInteger};
    case vtInt64: return {vcl::ftLargeint};
    case vtFloat: return {vcl::ftFloat};
    case vtCurrency: return {vcl::ftCurrency};
    case vtDate: return {vcl::ftDate};
    case vtTime: return {vcl::ftTime};
    case vtDateTime: return {vcl::ftDateTime};
    case vtBoolean: return {vcl::ftBoolean};
    case vtBinary: return {vcl::ftVarBytes, column.GetSize() - 2};
    case vtMemo: return {vcl::ftMemo};
    case vtBlob: return {vcl::ftBlob};
    case vtWideString: return {vcl::ftWideString, column.GetDisplayLen()};
    case vtWideMemo: return {vcl::ftWideMemo};
    default: return {vcl::ftUnknown};
  }
}

/// Whether the buffer of a text field, which ends its text with a zero character and is filled up with zeros,
/// holds a character after its first zero one. A row ends the text there, and the rest would be lost.
bool HasCharacterAfterZero(const vcl::TField& field, vcl::ByteView buffer) {
  const std::size_t unit = field.GetDataType() == vcl::ftWideString ? sizeof(char16_t) : 1;
  const auto isZero = [](std::byte b) { return b == std::byte{}; };
  std::size_t end = 0;
  while (end + unit <= buffer.size() && !std::ranges::all_of(buffer.subspan(end, unit), isZero)) end += unit;
  return !std::ranges::all_of(buffer.subspan(std::min(end, buffer.size())), isZero);
}

/// The buffer of an `ftVarBytes` field that holds all of a fixed one's bytes.
vcl::TBytes VaryingForm(vcl::ByteView fixed) {
  vcl::TBytes varying(sizeof(std::uint16_t) + fixed.size());
  vcl::Store(varying, static_cast<std::uint16_t>(fixed.size()));
  vcl::CopyBytes(fixed, vcl::ByteSpan(varying).subspan(sizeof(std::uint16_t)));
  return varying;
}

/// A calculated field's flag byte and value.
vcl::ByteSpan CalcAreaOf(TVeluneRecord& record, const vcl::TField& field) {
  return vcl::ByteSpan(record.CalcFields).subspan(field.GetOffset(), 1 + field.GetDataSize());
}

}  // namespace

void TVeluneDataset::InternalInitFieldDefs() {
  vcl::TFieldDefs& defs = GetFieldDefs();
  defs.Clear();
  for (const TVeluneFieldDef& column : FVeluneSQL->GetFieldDefs()) {
    std::string name = column.GetName();
    for (int suffix = 1; defs.IndexOf(name) >= 0; ++suffix)
      name = vcl::Format("%s_%d", {column.GetName(), suffix});
    const TFieldShape shape = ShapeOf(column);
    defs.Add(name, shape.Type, shape.Size);
  }
}

/// A record whose fields are all null.
TVeluneRecord TVeluneDataset::EmptyRecord() {
  TVeluneRecord record;
  record.Row.resize(FVeluneSQL->GetRecordSize());
  record.Nulls.resize(FVeluneSQL->GetNullsBufSize(), kAllNull);
  record.CalcFields.resize(GetCalcFieldsSize());
  record.Blobs.resize(GetBlobFieldCount());
  return record;
}

std::unique_ptr<vcl::TRecordBuffer> TVeluneDataset::AllocRecordBuffer() {
  return std::make_unique<TVeluneRecord>(EmptyRecord());
}

void TVeluneDataset::InternalInitRecord(vcl::TRecordBuffer& buffer) { RecordOf(buffer) = EmptyRecord(); }

void TVeluneDataset::ClearCalcFields(vcl::TRecordBuffer& buffer) {
  std::ranges::fill(RecordOf(buffer).CalcFields, std::byte{});
}

/// The record that the fields stand for in the present state, if any.
TVeluneRecord* TVeluneDataset::GetActiveRecBuf() {
  switch (GetState()) {
    case vcl::dsBrowse: return IsEmpty() ? nullptr : &ActiveRecord();
    case vcl::dsEdit:
    case vcl::dsInsert: return &ActiveRecord();
    case vcl::dsCalcFields: return &RecordOf(CalcBuffer());
    case vcl::dsFilter: return FFilterBuffer;
    // A grid makes other records active while it paints them.
    case vcl::dsOldValue: return IsBeingEdited(ActiveRecord()) ? &*FOldRecBuf : &ActiveRecord();
    default: return nullptr;
  }
}

bool TVeluneDataset::GetFieldData(const vcl::TField& field, vcl::ByteSpan buffer) {
  TVeluneRecord* record = GetActiveRecBuf();
  if (!record) return false;
  const vcl::TDataSetState state = GetState();

  if (field.GetFieldNo() > 0) {
    const TVeluneFieldDef& column = FColumns[field.GetFieldNo() - 1];
    if (state != vcl::dsOldValue && FVeluneSQL->GetNullIndicator(record->Nulls, column.GetFieldNo()))
      return false;
    if (buffer.empty()) return true;
    const vcl::ByteView bytes = column.In(vcl::ByteView(record->Row));
    if (IsFixedOnVarying(field, column)) {
      vcl::TBytes varying(column.GetSize());
      RecBufToField(column, bytes, varying);
      std::ranges::fill(buffer.subspan(vcl::CopyBytes(vcl::CountedBytes(varying), buffer)), std::byte{});
    } else {
      RecBufToField(column, bytes, buffer);
    }
    return true;
  }

  if (state != vcl::dsBrowse && state != vcl::dsCalcFields && !vcl::IsEditState(state)) return false;
  const vcl::ByteView area = CalcAreaOf(*record, field);
  if (area[0] == std::byte{}) return false;
  vcl::CopyBytes(area.subspan(1), buffer);
  return true;
}

void TVeluneDataset::SetFieldData(vcl::TField& field, vcl::ByteView buffer) {
  const vcl::TDataSetState state = GetState();
  const bool isColumn = field.GetFieldNo() > 0;
  const bool isKey = state == vcl::dsFilter;
  const bool isCalculated = state == vcl::dsCalcFields && !isColumn;
  if (!isKey && !isCalculated && !vcl::IsEditState(state)) vcl::DatabaseError(vcl::SNotEditing, this);

  if (isColumn) {
    if (!isKey) CheckFieldWritable(field);
    field.Validate(buffer);
    const TVeluneFieldDef& column = FColumns[field.GetFieldNo() - 1];
    // A key that holds such a text finds no row, as it should.
    if (!isKey && IsText(column) && HasCharacterAfterZero(field, buffer))
      vcl::DatabaseErrorFmt(ZEL_ERR_ZERO_CHAR, {vcl::Format("Field '%s'", {field.GetDisplayName()})}, this);
    if (IsFixedOnVarying(field, column) && !buffer.empty())
      StoreColumn(*GetActiveRecBuf(), column, VaryingForm(buffer));
    else
      StoreColumn(*GetActiveRecBuf(), column, buffer);
  } else {
    const vcl::ByteSpan area = CalcAreaOf(*GetActiveRecBuf(), field);
    area[0] = std::byte{!buffer.empty()};
    vcl::CopyBytes(buffer, area.subspan(1));
  }
  if (vcl::IsEditState(state)) DataEvent(vcl::deFieldChange, {.Field = &field});
}

void TVeluneDataset::CheckFieldWritable(const vcl::TField& field) const {
  if (field.GetReadOnly()) vcl::DatabaseErrorFmt(vcl::SFieldReadOnly, {field.GetDisplayName()});
}

void TVeluneDataset::StoreColumn(TVeluneRecord& record, const TVeluneFieldDef& column,
                                 vcl::ByteView buffer) const {
  const vcl::ByteSpan bytes = column.In(vcl::ByteSpan(record.Row));
  // A fetched NULL has zero bytes; with others, a column that was set and cleared again would count as
  // changed.
  if (buffer.empty())
    std::ranges::fill(bytes, std::byte{});
  else
    FieldToRecBuf(column, bytes, buffer);
  FVeluneSQL->PutNullIndicator(record.Nulls, column.GetFieldNo(), buffer.empty());
}

std::size_t TVeluneDataset::Translate(std::span<char> text, bool toOem) {
  if (const TVeluneSession* session = GetSession()) session->TranslateChar(text, toOem);
  return text.size();
}

}  // namespace kestrune
