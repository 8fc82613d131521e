/*
 * Implements a dataset over a vector of rows. FCursor is a row index that runs from -1, before the
 * first row, to the row count, after the last. GetRecord copies the row at the cursor into a
 * record buffer, fields read and write that buffer, and InternalPost copies it back, so an edit
 * leaves Rows alone until it is posted. OnOperation is called before the cursor or the rows
 * change, so a hook that raises leaves both as they were.
 */
#include "tests/platform/db/MemoryDataSet.h"

#include <algorithm>

#include "platform/rtl/Properties.h"

namespace test {

using namespace vcl;

struct TMemoryDataSet::TRecord : TRecordBuffer {
  TRow Values;
  // Holds a flag byte for each field without a column, followed by the field's data. A zero flag
  // means null.
  TBytes Calculated;
  // The index in Rows that the values came from. It also serves as the bookmark.
  int Row = -1;
  TBookmarkFlag Flag = bfCurrent;
};

/// Stores its content in the record when it goes.
class TMemoryDataSet::TBlobStream : public TMemoryStream {
 public:
  explicit TBlobStream(TField& field) : FField(field) {}
  ~TBlobStream() override {
    // The cast below is unchecked, so the stream may be created only for blob fields.
    FField.SetData(GetMemory());
    static_cast<TBlobField&>(FField).SetModified(true);
  }

 private:
  TField& FField;
};

TMemoryDataSet::TMemoryDataSet(int rowCount) {
  for (int id = 1; id <= rowCount; ++id) {
    TBytes value(sizeof id);
    Store(value, id);
    // The row gets a single cell, the id; InternalOpen adds the others as nulls.
    Rows.push_back({value});
  }
}

TMemoryDataSet::~TMemoryDataSet() {
  // Closing has to happen here, while the overrides of this class can still be reached. In the
  // base destructor, virtual calls no longer lead to them.
  Destroying();
  Close();
}

const TClass& TMemoryDataSet::Class() {
  static const auto info = DescribeClass<TMemoryDataSet, TDataSet>("TMemoryDataSet");
  return info;
}

std::vector<int> TMemoryDataSet::StoredIds() const {
  std::vector<int> ids;
  // Reads only the first cell, so it works on a closed dataset too; a null there raises.
  for (const TRow& row : Rows) ids.push_back(Load<int>(row[0].value()));
  return ids;
}

TMemoryDataSet::TRecord& TMemoryDataSet::RecordOf(TRecordBuffer& buffer) {
  return static_cast<TRecord&>(buffer);
}

const TMemoryDataSet::TRecord& TMemoryDataSet::RecordOf(const TRecordBuffer& buffer) {
  return static_cast<const TRecord&>(buffer);
}

TMemoryDataSet::TRecord& TMemoryDataSet::CurrentRecord() const {
  return RecordOf(GetState() == dsCalcFields ? CalcBuffer() : ActiveBuffer());
}

void TMemoryDataSet::InternalOpen() {
  // Forces the definitions to be rebuilt, since a test may have changed Columns. Fields can be
  // created only from current definitions, and bound only once they exist.
  GetFieldDefs().SetUpdated(false);
  GetFieldDefs().Update();
  if (GetDefaultFields()) CreateFields();
  BindFields(true);
  SetBookmarkSize(sizeof(int));
  Fire(OnOperation, "open");
  for (TRow& row : Rows) row.resize(Columns.size());
  InternalFirst();
}

void TMemoryDataSet::InternalClose() {
  BindFields(false);
  if (GetDefaultFields()) DestroyFields();
}

void TMemoryDataSet::InternalInitFieldDefs() {
  GetFieldDefs().Clear();
  for (const TFieldDef& column : Columns) GetFieldDefs().Add(column.Name, column.DataType, column.Size);
}

TGetResult TMemoryDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode, bool) {
  Fire(OnOperation, "read");
  // With three rows, gmNext from 2 gives 3, which is grEOF, and stays there when repeated; gmPrior
  // then returns to row 2. gmCurrent adds nothing and reads the same row again.
  FCursor = std::clamp(FCursor + (mode == gmNext) - (mode == gmPrior), -1, RowCount());
  if (FCursor < 0) return grBOF;
  if (FCursor == RowCount()) return grEOF;
  TRecord& record = RecordOf(buffer);
  record.Values = Rows[FCursor];
  record.Row = FCursor;
  record.Flag = bfCurrent;
  // Has to come after the values are copied, because calculated fields are worked out from them.
  GetCalcFields(record);
  return grOK;
}

Variant TMemoryDataSet::Lookup(std::string_view keyFields, const Variant& key,
                               std::string_view resultFields) {
  Variant result = Null;
  InTempState(dsCalcFields, [&] {
    // The search stops at the first match and leaves that row in the temporary buffer, from which
    // the result fields are then read. Calculating each row lets calculated fields serve as keys
    // or results.
    const bool found = std::ranges::any_of(Rows, [&](const TRow& row) {
      RecordOf(TempBuffer()).Values = row;
      CalculateFields(TempBuffer());
      return GetFieldValues(keyFields) == key;
    });
    if (found) result = GetFieldValues(resultFields);
  });
  return result;
}

bool TMemoryDataSet::GetFieldData(const TField& field, ByteSpan buffer) {
  // During calculation the values come from another buffer than the active one, so they are
  // readable even when the dataset still counts as empty.
  if (IsEmpty() && GetState() != dsCalcFields) return false;
  const TRecord& record = CurrentRecord();
  ByteView value;
  // Column numbers start at 1. For the old value the stored row is read instead of the edited
  // copy.
  if (field.GetFieldNo() > 0) {
    const auto& stored =
        (GetState() == dsOldValue ? Rows[record.Row] : record.Values)[field.GetFieldNo() - 1];
    if (!stored) return false;
    value = *stored;
  } else {
    if (record.Calculated.at(field.GetOffset()) == std::byte{0}) return false;
    value = ByteView(record.Calculated).subspan(field.GetOffset() + 1, field.GetDataSize());
  }
  // An empty buffer only asks whether there is a value. Any other has to be large enough for all
  // of it.
  if (!buffer.empty()) std::ranges::copy(value, buffer.begin());
  return true;
}

void TMemoryDataSet::SetFieldData(TField& field, ByteView buffer) {
  if (!IsEditState(GetState()) && GetState() != dsCalcFields) DatabaseError(SNotEditing, this);
  TRecord& record = CurrentRecord();
  if (field.GetFieldNo() > 0) {
    // Runs before the cell is touched, so a refusal keeps the old value. An empty buffer stands
    // for null.
    field.Validate(buffer);
    auto& stored = record.Values[field.GetFieldNo() - 1];
    stored.reset();
    if (!buffer.empty()) stored.emplace(buffer.begin(), buffer.end());
  } else {
    record.Calculated.at(field.GetOffset()) = static_cast<std::byte>(!buffer.empty());
    std::ranges::copy(buffer, record.Calculated.data() + field.GetOffset() + 1);
  }
  // Calculated results are not edits and are therefore not announced.
  if (GetState() != dsCalcFields) DataEvent(deFieldChange, {.Field = &field});
}

std::unique_ptr<TStream> TMemoryDataSet::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  // A writing stream starts empty, whatever the field held. A reading stream gets a copy, which is
  // empty for null.
  if (mode != bmRead) return std::make_unique<TBlobStream>(field);
  return std::make_unique<TMemoryStream>(CurrentRecord().Values[field.GetFieldNo() - 1].value_or(TBytes()));
}

std::unique_ptr<TRecordBuffer> TMemoryDataSet::AllocRecordBuffer() { return std::make_unique<TRecord>(); }

void TMemoryDataSet::InternalInitRecord(TRecordBuffer& buffer) {
  RecordOf(buffer).Values = TRow(Columns.size());
}

void TMemoryDataSet::ClearCalcFields(TRecordBuffer& buffer) {
  RecordOf(buffer).Calculated = TBytes(GetCalcFieldsSize());
}

void TMemoryDataSet::InternalSetToRecord(TRecordBuffer& buffer) { FCursor = RecordOf(buffer).Row; }

void TMemoryDataSet::GetBookmarkData(const TRecordBuffer& buffer, ByteSpan data) const {
  // A bookmark is a plain row number, so inserting or deleting an earlier row makes it name a
  // different record.
  Store(data, RecordOf(buffer).Row);
}

void TMemoryDataSet::SetBookmarkData(TRecordBuffer& buffer, ByteView data) {
  RecordOf(buffer).Row = Load<int>(data);
}

TBookmarkFlag TMemoryDataSet::GetBookmarkFlag(const TRecordBuffer& buffer) const {
  return RecordOf(buffer).Flag;
}

void TMemoryDataSet::SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) {
  RecordOf(buffer).Flag = flag;
}

void TMemoryDataSet::InternalPost() {
  Fire(OnOperation, "post");
  // Before the first row the cursor is -1, which becomes 0. An insert puts an empty row at the
  // cursor and fills it below: at 2 of three rows it lands before the last, at 3 it is appended.
  FCursor = std::max(FCursor, 0);
  if (GetState() == dsInsert) Rows.emplace(Rows.begin() + FCursor);
  Rows.at(FCursor) = CurrentRecord().Values;
}

void TMemoryDataSet::InternalDelete() {
  Fire(OnOperation, "delete");
  // The cursor stays, and so names the row that followed, or the end if there was none.
  Rows.erase(Rows.begin() + FCursor);
}

}  // namespace test
