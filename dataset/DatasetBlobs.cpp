/// Blob values between a dataset's records and its statement.

#include "dataset/Dataset.h"
#include "dataset/DatasetBlobStream.h"

namespace kestrune {

std::unique_ptr<vcl::TStream> TVeluneDataset::CreateBlobStream(vcl::TField& field,
                                                               vcl::TBlobStreamMode mode) {
  auto* blobField = dynamic_cast<vcl::TBlobField*>(&field);
  if (!blobField || field.GetDataSet() != this)
    throw EVeluneException(vcl::Format(ZEL_ERR_BLOB_REQUIRED, {field.GetFieldName()}));
  return std::make_unique<TVeluneDatasetBlobStream>(*this, *blobField, mode);
}

std::shared_ptr<TVeluneBlobValue> TVeluneDataset::EmptyBlobData(const vcl::TBlobField& field) {
  // Field numbers count from 1 and columns from 0, so field 3 gets column 2.
  return std::make_shared<TVeluneBlobValue>(
      TVeluneBlobValue{.Column = field.GetFieldNo() - 1, .Transliterate = field.GetTransliterate()});
}

/// The field's value in `record`, from the server unless the record has it.
std::shared_ptr<TVeluneBlobValue> TVeluneDataset::GetBlobData(const vcl::TBlobField& field,
                                                              TVeluneRecord& record) {
  // A null value costs no fetch. The new empty value isn't put in the slot; a stream that writes
  // does that itself.
  if (FVeluneSQL->GetNullIndicator(record.Nulls, field.GetFieldNo() - 1)) return EmptyBlobData(field);
  std::shared_ptr<TVeluneBlobValue>& slot = record.Blobs[field.GetOffset()];
  // The slot may also hold what a stream wrote, so an edit reads its own bytes back even when
  // `FCacheBlobs` is off.
  if (slot) return slot;

  std::shared_ptr<TVeluneBlobValue> value = EmptyBlobData(field);
  value->Bytes = LoadBlob(record.Bookmark.BookmarkData, value->Column);
  if (value->Transliterate) Translate(vcl::CharsOf(value->Bytes), false);
  // Set only after the load and the translation, so a failure leaves the slot empty and the next
  // read tries again.
  if (FCacheBlobs) slot = value;
  return value;
}

vcl::TBytes TVeluneDataset::LoadBlob(int row, int column) {
  // The blob is loaded from the row that the statement holds. Fetching another one moves the
  // cursor, and the dataset is told so before the fetch can fail.
  if (FFetchedRow != row) {
    CursorPosChanged();
    if (!FetchRow(row)) throw EVeluneDatasetError(vcl::SRecordNotFound, kRowNotFound);
  }
  const auto blob = FVeluneSQL->GetBlobManager().BlobByName(FColumns[column].GetName());
  if (!blob->Load()) throw EVeluneDatasetError(FVeluneSQL->GetLastError(), FVeluneSQL->GetLastErrorCode());
  CheckCursorOpen();
  return blob->TakeValue();
}

/// Leaves in the statement's streams what the edit wrote, and nothing else.
void TVeluneDataset::PutBlobs(const TVeluneRecord& record) {
  TVeluneBlobManager& streams = FVeluneSQL->GetBlobManager();
  streams.ClearBlobs();
  for (const auto& value : record.Blobs) {
    // Blobs that were never read, or only read, are left out of the post.
    if (!value || !value->Modified) continue;
    const auto stream = streams.BlobByName(FColumns[value->Column].GetName());
    stream->Truncate();
    if (value->Transliterate && GetSession()->GetOEMConvert()) {
      // Translates a copy, since the record's own value must stay as it is for an edit that goes
      // on after a failed post.
      vcl::TBytes oem = value->Bytes;
      Translate(vcl::CharsOf(oem), true);
      stream->Write(oem);
    } else {
      stream->Write(value->Bytes);
    }
  }
}

}  // namespace kestrune
