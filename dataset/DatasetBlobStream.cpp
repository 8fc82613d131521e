/*
 * Reads and writes a blob value that the stream shares with the record being edited, so nothing
 * has to be copied back. The constructor takes the value from the dataset and, for writing, puts
 * it in the record's slot. Each change first checks that the edit still runs and the record still
 * holds this very value. The destructor announces the changes once, however many writes there
 * were.
 */
#include "dataset/DatasetBlobStream.h"

#include "dataset/Dataset.h"

namespace kestrune {

TVeluneDatasetBlobStream::TVeluneDatasetBlobStream(TVeluneDataset& dataSet, vcl::TBlobField& field,
                                                   vcl::TBlobStreamMode mode) {
  if (dataSet.GetState() == vcl::dsFilter) vcl::DatabaseErrorFmt(SZelNoFieldAccess, {field.GetDisplayName()});
  TVeluneRecord* record = dataSet.GetActiveRecBuf();
  if (mode == vcl::bmRead) {
    FValue = record ? dataSet.GetBlobData(field, *record) : std::make_shared<TVeluneBlobValue>();
    return;
  }

  dataSet.CheckFieldWritable(field);
  if (!vcl::IsEditState(dataSet.GetState())) vcl::DatabaseError(vcl::SNotEditing, &dataSet);
  FValue = mode == vcl::bmWrite ? TVeluneDataset::EmptyBlobData(field) : dataSet.GetBlobData(field, *record);
  // Needed even when the dataset caches no blobs: `EditedDataSet` compares this slot with
  // `FValue`, and `PutBlobs` posts from it.
  record->Blobs[field.GetOffset()] = FValue;
  FField = &field;
  // Comes last, since `BeginChange` raises unless the slot and `FField` are set. A `bmWrite`
  // stream that is never written to still makes the field null.
  if (mode == vcl::bmWrite) Truncate();
}

TVeluneDatasetBlobStream::~TVeluneDatasetBlobStream() {
  TVeluneDataset* dataSet = EditedDataSet();
  if (!FChanged || !dataSet) return;
  FField->SetModified(true);
  // An exception that left a destructor would end the program.
  try {
    dataSet->DataEvent(vcl::deFieldChange, {.Field = FField.Get()});
  } catch (const std::exception&) {
    ZelApplicationHandleException(nullptr);
  }
}

/// The field's dataset, as long as the record that it edits holds this stream's value.
TVeluneDataset* TVeluneDatasetBlobStream::EditedDataSet() const {
  auto* dataSet = FField ? dynamic_cast<TVeluneDataset*>(FField->GetDataSet()) : nullptr;
  if (!dataSet || !vcl::IsEditState(dataSet->GetState())) return nullptr;
  // Compares pointers, not bytes: once a second `bmWrite` stream has put its own value in the
  // slot, the first one can't write any more.
  return dataSet->ActiveRecord().Blobs[FField->GetOffset()] == FValue ? dataSet : nullptr;
}

void TVeluneDatasetBlobStream::BeginChange(bool toNull) {
  TVeluneDataset* dataSet = EditedDataSet();
  if (!dataSet) vcl::DatabaseError(vcl::SNotEditing);
  dataSet->GetVeluneSQL().PutNullIndicator(dataSet->ActiveRecord().Nulls, FValue->Column, toNull);
  // A move while the stream still exists must post the edit, not cancel it.
  dataSet->SetModified(true);
  FValue->Modified = FChanged = true;
}

std::size_t TVeluneDatasetBlobStream::Read(vcl::ByteSpan buffer) {
  if (FPosition < 0 || FPosition >= GetSize()) return 0;
  const std::size_t count = vcl::CopyBytes(vcl::ByteView(FValue->Bytes).subspan(FPosition), buffer);
  FPosition += count;
  return count;
}

std::size_t TVeluneDatasetBlobStream::Write(vcl::ByteView bytes) {
  // Writing nothing returns before `BeginChange`, so a null field stays null.
  if (bytes.empty() || FPosition < 0) return 0;
  BeginChange(false);
  vcl::WriteAt(FValue->Bytes, FPosition, bytes);
  FPosition += std::ssize(bytes);
  return bytes.size();
}

std::int64_t TVeluneDatasetBlobStream::Seek(std::int64_t offset, vcl::TSeekOrigin origin) {
  return FPosition = offset + (origin == vcl::soBeginning ? 0
                               : origin == vcl::soCurrent ? FPosition
                                                          : GetSize());
}

void TVeluneDatasetBlobStream::Truncate() {
  BeginChange(true);
  FValue->Bytes.clear();
  FPosition = 0;
}

}  // namespace kestrune
