/// Blob columns of the current row as streams and pictures.

#include "core/Sql.h"
#include "platform/rtl/Graphics.h"

namespace kestrune {
namespace {

vcl::TGraphic& GraphicOf(vcl::TPicture& picture, TVeluneGraphicType type) {
  switch (type) {
    case gtMetafile: return picture.GetMetafile();
    case gtIcon: return picture.GetIcon();
    default: return picture.GetBitmap();
  }
}

}  // namespace

void TVeluneSQL::WriteBlob(const TVeluneFieldDef& def, TVeluneBlobStream& blob, vcl::ByteView bytes) {
  blob.Truncate();
  blob.Write(bytes);
  PutNullIndicator(FCurrNullsBuffer, def.GetFieldNo(), false);
}

bool TVeluneSQL::StreamToBlob(const vcl::Variant& field, vcl::TStream* stream) {
  RequireWritable();
  if (!stream) RaiseMisuse(ZEL_ERR_BLOB_STREAM_INVALID);
  // First, since a load that finds the connection lost takes the columns with it.
  if (auto* source = dynamic_cast<TVeluneBlobStream*>(stream); source && !source->Load()) return false;
  const TVeluneFieldDef& def = RequireField(field);
  const auto blob = FBlobManager.BlobByName(def.GetName());
  WriteBlob(def, *blob, stream->ReadAll());
  return true;
}

void TVeluneSQL::GraphicToBlob(const vcl::Variant& field, vcl::TPicture* picture, TVeluneGraphicType type) {
  RequireWritable();
  if (!picture) RaiseMisuse(ZEL_ERR_BLOB_PICTURE_INVALID);
  const TVeluneFieldDef& def = RequireField(field);
  const auto blob = FBlobManager.BlobByName(def.GetName());
  WriteBlob(def, *blob, GraphicOf(*picture, type).GetBytes());
}

bool TVeluneSQL::BlobToStream(const vcl::Variant& field, vcl::TStream* stream) {
  if (!stream) RaiseMisuse(ZEL_ERR_BLOB_STREAM_INVALID);
  const auto blob = FBlobManager.BlobByName(RequireField(field).GetName());
  if (!blob->Load()) return false;
  if (auto* memory = dynamic_cast<vcl::TMemoryStream*>(stream)) memory->SetSize(blob->GetSize());
  stream->CopyFrom(*blob);
  stream->SetPosition(0);
  return true;
}

bool TVeluneSQL::BlobToGraphic(const vcl::Variant& field, vcl::TPicture* picture, TVeluneGraphicType type) {
  if (!picture) RaiseMisuse(ZEL_ERR_BLOB_PICTURE_INVALID);
  const auto blob = FBlobManager.BlobByName(RequireField(field).GetName());
  if (!blob->Load()) return false;
  blob->SetPosition(0);
  GraphicOf(*picture, type).LoadFromStream(*blob);
  return true;
}

}  // namespace kestrune
