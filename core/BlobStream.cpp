#include "core/BlobStream.h"

#include <algorithm>

#include "core/Sql.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"
#include "platform/windows/Unicode.h"

namespace kestrune {

bool TVeluneBlobStream::Load() {
  if (FHasValue) return true;
  std::optional<vcl::TBytes> value = LoadStored();
  if (!value) return false;
  if (IsWideMemo()) {
    FUtf8 = vcl::Utf8Of(*value);
    const std::u16string text = win::ToUtf16(*FUtf8);
    const vcl::ByteView bytes = vcl::BytesOf(text);
    value->assign(bytes.begin(), bytes.end());
  }
  FContent = std::move(*value);
  FIsNull = FContent.empty();
  FHasValue = true;
  return true;
}

std::int64_t TVeluneBlobStream::GetBlobSize() { return Load() ? std::ssize(FContent) : 0; }

vcl::ByteView TVeluneBlobStream::GetBlobBuf() {
  if (!IsWideMemo()) return FContent;
  if (FContent.size() % sizeof(char16_t) != 0) {
    // The odd byte would convert to nothing, and be lost without a word.
    const std::string message = vcl::Format(ZEL_ERR_WIDE_MEMO_ODD, {FFieldName});
    if (!FManager) throw EVeluneException(message);
    FManager->GetSQL().RaiseLastError(ExceptionClass<EVeluneException>, message, 0);
  }
  if (!FUtf8) FUtf8 = win::FromUtf16(FContent);
  return vcl::BytesOf(*FUtf8);
}

std::size_t TVeluneBlobStream::Read(vcl::ByteSpan buffer) {
  const std::int64_t count = std::min(std::ssize(buffer), GetBlobSize() - FBlobPos);
  if (FBlobPos < 0 || count <= 0) return 0;
  std::copy_n(FContent.begin() + FBlobPos, count, buffer.begin());
  FBlobPos += count;
  return count;
}

std::size_t TVeluneBlobStream::Write(vcl::ByteView bytes) {
  // Past the start, the write changes the stored value, whose other bytes must stay.
  if (bytes.empty() || FBlobPos < 0 || (FBlobPos > 0 && !Load())) return 0;
  vcl::WriteAt(FContent, FBlobPos, bytes);
  FBlobPos += std::ssize(bytes);
  FUtf8.reset();
  FHasValue = FIsDirty = true;
  FIsNull = false;
  return bytes.size();
}

std::int64_t TVeluneBlobStream::Seek(std::int64_t offset, vcl::TSeekOrigin origin) {
  switch (origin) {
    case vcl::soBeginning: FBlobPos = offset; break;
    case vcl::soCurrent: FBlobPos += offset; break;
    case vcl::soEnd: FBlobPos = GetBlobSize() + offset; break;
  }
  return FBlobPos;
}

void TVeluneBlobStream::Clear() {
  FContent = vcl::TBytes();
  FUtf8.reset();
  FBlobPos = 0;
  FHasValue = FIsDirty = false;
  FIsNull = true;
}

void TVeluneBlobStream::Truncate() {
  Clear();
  FHasValue = FIsDirty = true;
}

int TVeluneBlobStream::GetFieldNo() const {
  return FManager ? FManager->GetSQL().GetFieldDefs().IndexOf(FFieldName) : -1;
}

int TVeluneBlobStream::GetFieldExtType() const {
  const TVeluneFieldDef* def = FManager ? FManager->GetSQL().GetFieldDefs().FieldByName(FFieldName) : nullptr;
  return def ? def->GetExtDataType() : -1;
}

void TVeluneBlobManager::AddBlob(TBlob blob) { FItems.emplace_back(std::move(blob))->FManager = this; }

void TVeluneBlobManager::RemoveBlob(TVeluneBlobStream& blob) {
  blob.FManager = nullptr;
  std::erase_if(FItems, [&](const TBlob& item) { return item.get() == &blob; });
}

void TVeluneBlobManager::Clear() {
  while (!FItems.empty()) RemoveBlob(*FItems.back());
}

TVeluneBlobManager::TBlob TVeluneBlobManager::GetBlob(int index) const {
  vcl::CheckListIndex(index, Count());
  return BlobByName(FItems[index]->GetFieldName());
}

TVeluneBlobManager::TBlob TVeluneBlobManager::BlobByName(std::string_view name) const {
  for (const TBlob& blob : FItems)
    if (win::SameText(blob->GetFieldName(), name)) return blob;
  FSQL.RaiseLastError(ExceptionClass<EVeluneException>, vcl::Format(ZEL_ERR_BLOB_REQUIRED, {name}), 0);
}

}  // namespace kestrune
