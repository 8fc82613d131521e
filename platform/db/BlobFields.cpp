/*
 * Moves blob values between a field and the streams that its dataset creates. Text, files and
 * variants all pass through GetAsBytes and SetAsBytes, so a value is held in memory as a whole. A
 * field whose number is 0 has no column: it reads as empty and refuses to be written.
 */
#include "platform/db/BlobFields.h"

#include "platform/db/DataSet.h"
#include "platform/windows/Unicode.h"

namespace vcl {

// The mark is the address of a record buffer, so it counts only while that buffer is the active
// one.
bool TBlobField::GetModified() const {
  return FModifiedRecord && GetDataSet() && FModifiedRecord == &GetDataSet()->ActiveBuffer();
}

void TBlobField::SetModified(bool modified) {
  FModifiedRecord = modified && GetFieldNo() != 0 ? &GetDataSet()->ActiveBuffer() : nullptr;
}

std::unique_ptr<TStream> TBlobField::OpenToRead() const {
  TDataSet& dataSet = RequireDataSet();
  if (GetFieldNo() == 0) return std::make_unique<TMemoryStream>();
  // A stream that only reads doesn't change its field.
  return dataSet.CreateBlobStream(const_cast<TBlobField&>(*this), bmRead);
}

std::int64_t TBlobField::GetBlobSize() const { return OpenToRead()->GetSize(); }

// The source is read first, so that a failure leaves the target as it was.

void TBlobField::LoadFromStream(TStream& stream) { SetAsBytes(stream.ReadAll()); }

void TBlobField::SaveToStream(TStream& stream) const { stream.WriteBuffer(GetAsBytes()); }

void TBlobField::LoadFromFile(const std::string& fileName) {
  SetAsBytes(TFileStream(fileName, fmOpenRead).ReadAll());
}

void TBlobField::SaveToFile(const std::string& fileName) const {
  const TBytes bytes = GetAsBytes();
  TFileStream(fileName, fmCreate).WriteBuffer(bytes);
}

std::string TBlobField::GetAsString() const { return win::FromAnsi(AnsiOf(GetAsBytes())); }

void TBlobField::SetAsString(std::string_view value) { SetAsBytes(BytesOf(AnsiValue(value))); }

TBytes TBlobField::GetAsBytes() const { return OpenToRead()->ReadAll(); }

void TBlobField::SetAsBytes(ByteView value) {
  TDataSet& dataSet = RequireDataSet();
  if (GetFieldNo() == 0) DatabaseError(SNotEditing, &dataSet);
  // The stream is a temporary that ends with this statement, well within the edit that it must not
  // outlive.
  dataSet.CreateBlobStream(*this, bmWrite)->WriteBuffer(value);
}

std::string TBlobField::GetDisplayText() const {
  return IsNull() ? "" : Format("(%s)", {FieldTypeName(GetDataType())});
}

void TBlobField::SetVarValue(const Variant& value) {
  // Bytes are stored as they are. Anything else goes through the virtual SetAsString, so the
  // number 12 becomes "12": two bytes here, four in a wide memo.
  if (const auto* bytes = value.GetIf<TBytes>())
    SetAsBytes(*bytes);
  else
    SetAsString(Converted([&] { return value.ToString(); }));
}

std::string TWideMemoField::GetAsString() const { return win::FromUtf16(GetAsBytes()); }

void TWideMemoField::SetAsString(std::string_view value) { SetAsBytes(BytesOf(win::ToUtf16(value))); }

}  // namespace vcl
