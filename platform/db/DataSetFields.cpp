// A dataset's fields: finding, making, binding and calculating them.

#include "platform/db/BlobFields.h"
#include "platform/db/DataSet.h"
#include "platform/db/ScalarFields.h"
#include "platform/db/StringFields.h"
#include "platform/windows/Collation.h"

namespace vcl {
namespace {

// Turns column definitions into typed fields, ties each field to a column or to a slot among the
// calculated values, and fills those slots for a record buffer. Fields made from definitions
// belong to FOwnFields, while those passed to AddField go to the component list; lookups and
// binding work on FFields. Binding has to come before calculating, because the total that
// BindField adds up in FCalcFieldsSize decides whether GetCalcFields does anything.
std::unique_ptr<TField> MakeField(TFieldType type) {
  switch (type) {
    case ftString: return std::make_unique<TStringField>();
    case ftInteger: return std::make_unique<TIntegerField>();
    case ftLargeint: return std::make_unique<TLargeintField>();
    case ftFloat: return std::make_unique<TFloatField>();
    case ftCurrency: return std::make_unique<TCurrencyField>();
    case ftDate: return std::make_unique<TDateField>();
    case ftTime: return std::make_unique<TTimeField>();
    case ftDateTime: return std::make_unique<TDateTimeField>();
    case ftBoolean: return std::make_unique<TBooleanField>();
    case ftBytes: return std::make_unique<TBytesField>();
    case ftVarBytes: return std::make_unique<TVarBytesField>();
    case ftMemo: return std::make_unique<TMemoField>();
    case ftBlob: return std::make_unique<TBlobField>();
    case ftWideString: return std::make_unique<TWideStringField>();
    case ftWideMemo: return std::make_unique<TWideMemoField>();
    // A null result makes CreateFields skip the column, so the dataset still gets fields for its
    // other columns.
    default: return nullptr;
  }
}

/// Types that are stored alike can stand for each other. So can bytes of a fixed length on a column of bytes
/// of varying length, for whose field the dataset fills the value up to its size.
TFieldType StorageOf(TFieldType type) {
  return type == ftCurrency ? ftFloat : type == ftMemo ? ftBlob : type;
}

bool CanStandOn(TFieldType field, TFieldType column) {
  // The bytes rule works one way: an ftBytes field may stand on an ftVarBytes column, but an
  // ftVarBytes field on an ftBytes column is refused.
  return StorageOf(field) == StorageOf(column) || (field == ftBytes && column == ftVarBytes);
}

}  // namespace

TField& TDataSet::GetField(int index) const {
  CheckListIndex(index, GetFieldCount());
  return *FFields[index];
}

TField* TDataSet::FindField(std::string_view name) const {
  for (TField* field : FFields)
    if (win::SameText(field->GetFieldName(), name)) return field;
  return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (!field) DatabaseErrorFmt(SFieldNotFound, {name}, this);
  return *field;
}

std::vector<TField*> TDataSet::GetFieldList(std::string_view names) const {
  std::vector<TField*> fields;
  while (!Trim(names).empty()) {
    const std::string_view name = names.substr(0, names.find(';'));
    fields.push_back(&FieldByName(Trim(name)));
    // The step takes the name and its semicolon, but the last name has none, so the length is
    // capped. With "A;B", 2 characters go and "B" is left; then min(2, 1) removes 1 and the loop
    // ends. A trailing semicolon therefore adds no field.
    names.remove_prefix(std::min(name.size() + 1, names.size()));
  }
  return fields;
}

Variant TDataSet::GetFieldValues(std::string_view names) const {
  // The semicolon decides the shape of the result: "A" gives the plain value, while "A;" gives an
  // array of one.
  if (names.find(';') == std::string_view::npos) return FieldByName(Trim(names)).GetValue();
  TVarArray values;
  for (const TField* field : GetFieldList(names)) values.push_back(field->GetValue());
  return values;
}

TField& TDataSet::AddField(std::unique_ptr<TField> field, std::string_view name, TFieldKind kind) {
  field->SetFieldName(name);
  field->SetFieldKind(kind);
  field->SetDataSet(this);
  return static_cast<TField&>(InsertComponent(std::move(field)));
}

std::vector<TComponent*> TDataSet::GetChildren() const {
  if (FDefaultFields) return {};
  return {FFields.begin(), FFields.end()};
}

void TDataSet::CheckFieldName(std::string_view name, const TField& field) const {
  // An empty name never clashes, so several fields may be unnamed.
  const TField* other = name.empty() ? nullptr : FindField(name);
  if (other && other != &field) DatabaseErrorFmt(SDuplicateFieldName, {name}, this);
}

void TDataSet::FieldDestroyed(TField& field) {
  // The pointer goes before the event, so that nothing reacting to the new layout finds the dying
  // field in the list.
  std::erase(FFields, &field);
  try {
    DataEvent(deLayoutChange);
  } catch (...) {
    ApplicationHandleException(nullptr);
  }
}

void TDataSet::CreateFields() {
  for (const TFieldDef& def : FFieldDefs.GetItems()) {
    std::unique_ptr<TField> field = MakeField(def.DataType);
    if (!field) continue;
    field->SetFieldName(def.Name);
    field->SetDataSet(this);
    FOwnFields.push_back(std::move(field));
  }
}

// Fields added through AddField are owned elsewhere and are not destroyed here.
void TDataSet::DestroyFields() { FOwnFields.clear(); }

void TDataSet::BindFields(bool binding) {
  // BindField adds to both totals, so they restart at zero; otherwise a second binding would shift
  // every offset.
  FCalcFieldsSize = 0;
  FBlobFieldCount = 0;
  for (TField* field : FFields) field->FFieldNo = 0;
  if (!binding) return;

  for (TField* field : FFields) BindField(*field);
  // By index, since opening a lookup dataset runs handlers.
  for (int i = 0; i < GetFieldCount(); ++i)
    if (FFields[i]->FFieldKind == fkLookup) OpenLookupDataSet(*FFields[i]);
}

void TDataSet::BindField(TField& field) {
  if (field.FFieldKind == fkData) {
    const int index = FFieldDefs.IndexOf(field.FFieldName);
    if (index < 0) DatabaseErrorFmt(SFieldNotFound, {field.FFieldName}, this);
    const TFieldDef& def = FFieldDefs.GetItem(index);
    if (!CanStandOn(field.FDataType, def.DataType))
      DatabaseErrorFmt(SFieldTypeMismatch,
                       {field.GetDisplayName(), FieldTypeName(field.FDataType), FieldTypeName(def.DataType)},
                       this);
    field.FFieldNo = def.FieldNo;
    field.FSize = def.Size;
    // For a blob the offset is its ordinal among the bound blob fields, not a byte position.
    field.FOffset = field.IsBlob() ? FBlobFieldCount++ : 0;
  } else {
    if (field.IsBlob()) DatabaseErrorFmt(SInvalidCalcType, {field.GetDisplayName()}, this);
    field.FFieldNo = -1;
    field.FOffset = FCalcFieldsSize;
    // Each slot takes one byte more than the data. Fields of 4 and 8 bytes get offsets 0 and 5,
    // and the total becomes 14.
    FCalcFieldsSize += 1 + field.GetDataSize();
  }
  // This comes last because the size of a data field may depend on the FSize just taken from its
  // column.
  field.FReadBuffer.resize(field.GetDataSize());
}

void TDataSet::OpenLookupDataSet(const TField& field) {
  TDataSet* lookup = field.GetLookupDataSet();
  // GetFieldList also raises when a key field is named that this dataset lacks.
  if (!lookup || GetFieldList(field.FKeyFields).empty() || field.FLookupKeyFields.empty() ||
      field.FLookupResultField.empty())
    DatabaseErrorFmt(SLookupInfoError, {field.GetDisplayName()}, this);
  lookup->OpenIfStreamedActive();
  lookup->Open();
}

void TDataSet::GetCalcFields(TRecordBuffer& buffer) {
  if (FCalcFieldsSize > 0) InTempState(dsCalcFields, [&] { CalculateFields(buffer); });
}

void TDataSet::CalculateFields(TRecordBuffer& buffer) {
  // Set ahead of the size check, so it points to this buffer even when there is nothing to
  // calculate.
  FCalcBuffer = &buffer;
  if (FCalcFieldsSize == 0) return;
  ClearCalcFields(buffer);
  for (int i = 0; i < GetFieldCount(); ++i)
    if (FFields[i]->FFieldKind == fkLookup) FFields[i]->CalcLookupValue();
  // Runs after the lookups, so a handler can use their results for this record.
  Notify(OnCalcFields);
}

void TDataSet::ForgetBlobChanges() {
  // EndEdit calls this whether the edit was posted or dropped, so no blob still counts as modified
  // when browsing resumes.
  for (TField* field : FFields)
    if (auto* blob = dynamic_cast<TBlobField*>(field)) blob->SetModified(false);
}

}  // namespace vcl
