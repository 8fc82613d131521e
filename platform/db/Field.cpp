/*
 * Carries values between typed accessors and a dataset's record, and guards the properties that
 * shape that record. Reads end in GetData and writes in SetData, which hand a raw buffer to the
 * dataset; the dataset can call Validate before it stores one. During validation FValidating
 * stands in for the record, so a handler reads the proposed value through the usual accessors.
 * Setters of layout properties begin with CheckInactive, which passes freely for a field without a
 * dataset.
 */
#include "platform/db/Field.h"

#include <algorithm>
#include <utility>

#include "platform/db/DataSet.h"

namespace vcl {

TField::TField(TFieldType type, int size) : FDataType(type), FSize(size) {}

TField::~TField() {
  // SetDataSet(nullptr) would not do here, because it raises while the dataset is open.
  if (FDataSet) FDataSet->FieldDestroyed(*this);
}

void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  CheckInactive();
  if (dataSet) {
    // Both datasets and the name are checked before anything changes, so a refusal leaves the
    // field where it was.
    dataSet->CheckInactive();
    dataSet->CheckFieldName(FFieldName, *this);
    dataSet->FFields.push_back(this);
  }
  if (FDataSet) std::erase(FDataSet->FFields, this);
  FDataSet = dataSet;
}

// A parent that is not a dataset casts to null, which takes the field out of its present dataset.
void TField::SetParentComponent(TComponent& parent) { SetDataSet(dynamic_cast<TDataSet*>(&parent)); }

void TField::SetFieldName(std::string_view name) {
  CheckInactive();
  if (FDataSet) FDataSet->CheckFieldName(name, *this);
  FFieldName = name;
}

void TField::SetFieldKind(TFieldKind kind) {
  CheckInactive();
  FFieldKind = kind;
}

void TField::SetSize(int size) {
  CheckInactive();
  if (size < 0) DatabaseError(SInvalidFieldSize, this);
  FSize = size;
}

// With a size of 10, a string takes 11 bytes, a wide string (2 * 10 + 1) * 2 = 42 and variable
// bytes 2 + 10 = 12. A wide character may need two code units, hence the doubling. Blobs answer 0
// because they have no field buffer.
std::size_t TField::GetDataSize() const {
  const auto size = static_cast<std::size_t>(FSize);
  switch (FDataType) {
    case ftString: return size + 1;
    case ftWideString: return (2 * size + 1) * sizeof(char16_t);
    case ftBytes: return size;
    case ftVarBytes: return sizeof(std::uint16_t) + size;
    case ftBoolean: return sizeof(std::uint16_t);
    case ftInteger: return sizeof(std::int32_t);
    default: return IsBlob() ? 0 : sizeof(std::int64_t);
  }
}

// The number is tested first: it is 0 without an open dataset, so FDataSet is not touched then,
// and -1 rules out calculated and lookup fields.
bool TField::GetCanModify() const { return FFieldNo > 0 && !FReadOnly && FDataSet->GetCanModify(); }

void TField::SetDisplayLabel(std::string_view label) {
  FDisplayLabel = label;
  // A label is no part of the record's layout, so it may change while the dataset is open, and the
  // controls are told.
  if (FDataSet) FDataSet->DataEvent(deLayoutChange);
}

TDataSet* TField::GetLookupDataSet() const { return static_cast<TDataSet*>(FLookupDataSet.Get()); }

void TField::SetLookupDataSet(TDataSet* dataSet) {
  CheckInactive();
  FLookupDataSet = dataSet;
}

void TField::SetKeyFields(std::string_view names) { SetLookupText(FKeyFields, names); }
void TField::SetLookupKeyFields(std::string_view names) { SetLookupText(FLookupKeyFields, names); }
void TField::SetLookupResultField(std::string_view name) { SetLookupText(FLookupResultField, name); }

void TField::SetLookupText(std::string& property, std::string_view value) {
  CheckInactive();
  property = value;
}

void TField::CalcLookupValue() {
  TDataSet* lookup = GetLookupDataSet();
  // With no open lookup dataset the field is left untouched. A search that answers Null clears it
  // through SetValue.
  if (lookup && lookup->GetActive())
    SetValue(lookup->Lookup(FLookupKeyFields, FDataSet->GetFieldValues(FKeyFields), FLookupResultField));
}

std::int32_t TField::GetAsInteger() const {
  const std::int64_t value = GetAsLargeInt();
  // The range is checked before the cast, so 3000000000 raises instead of wrapping to a negative
  // number.
  if (!std::in_range<std::int32_t>(value)) RaiseAccessError("Integer");
  return static_cast<std::int32_t>(value);
}

// These defaults all refuse, so a field class overrides just the conversions it supports.
std::int64_t TField::GetAsLargeInt() const { RaiseAccessError("Integer"); }
void TField::SetAsLargeInt(std::int64_t) { RaiseAccessError("Integer"); }
double TField::GetAsFloat() const { RaiseAccessError("Float"); }
void TField::SetAsFloat(double) { RaiseAccessError("Float"); }
bool TField::GetAsBoolean() const { RaiseAccessError("Boolean"); }
void TField::SetAsBoolean(bool) { RaiseAccessError("Boolean"); }
TDateTime TField::GetAsDateTime() const { RaiseAccessError("DateTime"); }
void TField::SetAsDateTime(TDateTime) { RaiseAccessError("DateTime"); }
TBytes TField::GetAsBytes() const { RaiseAccessError("Bytes"); }
void TField::SetAsBytes(ByteView) { RaiseAccessError("Bytes"); }

void TField::SetValue(const Variant& value) {
  if (value.IsNull() || value.IsEmpty())
    Clear();
  else
    SetVarValue(value);
}

Variant TField::GetOldValue() const {
  TDataSet& dataSet = RequireDataSet();
  // A new record has no earlier value, and only fields with a column number above 0 have an old
  // one to read.
  if (FFieldNo <= 0 || dataSet.IsEmpty() || dataSet.GetState() == dsInsert) return Null;
  Variant value;
  // The temporary state makes GetValue read the old record. GetData passes over FValidating in
  // that state, so this works inside OnValidate too.
  dataSet.InTempState(dsOldValue, [&] { value = GetValue(); });
  return value;
}

void TField::Assign(const TPersistent& source) {
  if (const auto* field = dynamic_cast<const TField*>(&source))
    SetValue(field->GetValue());
  else
    TComponent::Assign(source);
}

bool TField::GetData(ByteSpan buffer) const {
  TDataSet& dataSet = RequireDataSet();
  if (FValidating && dataSet.GetState() != dsOldValue) {
    // Copies no more than the shorter buffer holds. IsNull passes an empty one, so nothing is
    // copied and only the answer counts; an empty proposed value means null.
    std::copy_n(FValidating->begin(), std::min(FValidating->size(), buffer.size()), buffer.begin());
    return !FValidating->empty();
  }
  return FFieldNo != 0 && dataSet.GetFieldData(*this, buffer);
}

// The span points into FReadBuffer, which the next read overwrites.
ByteSpan TField::ReadData() const { return GetData(FReadBuffer) ? ByteSpan(FReadBuffer) : ByteSpan(); }

void TField::SetData(ByteView buffer) {
  TDataSet& dataSet = RequireDataSet();
  if (FFieldNo == 0) DatabaseError(SNotEditing, &dataSet);
  dataSet.SetFieldData(*this, buffer);
}

void TField::Validate(ByteView buffer) {
  const TDataSetState state = RequireDataSet().GetState();
  // In the other states the value is a search key, which no handler should refuse.
  if (!OnValidate || !IsEditState(state)) return;

  const TWatch watch(FLifetime);
  // The outer value is kept because a handler may store to this same field and so start a nested
  // validation; each level puts back what it found.
  const auto outer = std::exchange(FValidating, buffer);
  watch.TryFinally([&] { Fire(OnValidate, *this); }, [&] { FValidating = outer; });
  // The caller is about to write to a record that the handler may have taken away.
  if (!watch.IsAlive() || !FDataSet || FDataSet->GetState() != state) throw EAbort();
}

TDataSet& TField::RequireDataSet() const {
  if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {GetDisplayName()});
  return *FDataSet;
}

void TField::RaiseInvalidValue() const { DatabaseErrorFmt(SFieldValueError, {GetDisplayName()}); }

win::AnsiString TField::AnsiValue(std::string_view value) const {
  // The dataset is needed only when the exact conversion fails, so plain ANSI text gets through
  // without one.
  if (std::optional<win::AnsiString> ansi = win::TryToAnsi(value)) return std::move(*ansi);
  if (IsEditState(RequireDataSet().GetState())) DatabaseErrorFmt(SFieldNotAnsi, {GetDisplayName()});
  return win::ToAnsi(value);
}

void TField::RaiseAccessError(std::string_view typeName) const {
  DatabaseErrorFmt(SFieldAccessError, {GetDisplayName(), typeName});
}

void TField::CheckInactive() const {
  if (FDataSet) FDataSet->CheckInactive();
}

}  // namespace vcl
