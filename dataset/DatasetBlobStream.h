#pragma once

#include <cstdint>
#include <memory>

#include "dataset/Record.h"
#include "platform/db/BlobFields.h"
#include "platform/rtl/Stream.h"

namespace kestrune {

class TVeluneDataset;

/// A blob field's value in one record.
///
/// The stream has the whole value from the start, so it can be read whatever the dataset does afterwards.
/// What is written is in the record at once; once the edit has ended, writing raises. The field's change is
/// announced when the stream goes.
class TVeluneDatasetBlobStream : public vcl::TStream {
 public:
  /// `bmWrite` starts from the empty value, which is null, and the other modes from the record's.
  TVeluneDatasetBlobStream(TVeluneDataset& dataSet, vcl::TBlobField& field, vcl::TBlobStreamMode mode);
  ~TVeluneDatasetBlobStream() override;

  std::size_t Read(vcl::ByteSpan buffer) override;
  std::size_t Write(vcl::ByteView bytes) override;
  /// Positions are not held to the value; a write beyond its end fills the gap with zero bytes.
  std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override;
  std::int64_t GetSize() override { return std::ssize(FValue->Bytes); }

  /// Makes the value empty, and so null.
  void Truncate();

 private:
  TVeluneDataset* EditedDataSet() const;
  void BeginChange(bool toNull);

  std::shared_ptr<TVeluneBlobValue> FValue;
  std::int64_t FPosition = 0;
  vcl::TLink<vcl::TBlobField> FField;  ///< None when the stream only reads.
  bool FChanged = false;
};

}  // namespace kestrune
