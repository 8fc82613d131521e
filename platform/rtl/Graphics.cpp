/*
 * Holds images as the undecoded bytes of their file formats and tells the formats apart by a mark
 * in the header. `TPicture` picks a graphic class by those marks and lets it load the bytes; the
 * graphic checks them against its own formats before it keeps them.
 */
#include "platform/rtl/Graphics.h"

#include <algorithm>

#include "platform/rtl/Properties.h"

namespace vcl {
namespace {

using namespace std::string_view_literals;

/// The mark by which a file format is known, and the size of its smallest header.
struct TSignature {
  std::string_view Mark;
  std::size_t Offset;
  std::size_t HeaderSize;

  bool Matches(ByteView bytes) const {
    // The size test comes first, as it keeps `Offset` within the bytes.
    return bytes.size() >= HeaderSize && Utf8Of(bytes.subspan(Offset)).starts_with(Mark);
  }
};

constexpr TSignature kBitmap = {"BM", 0, 26};
// Marks with zero bytes need `sv`: a plain literal would end at its first zero, here leaving an
// empty mark that any long enough file matches.
constexpr TSignature kIcon = {"\0\0\1\0"sv, 0, 22};
constexpr TSignature kPlainMetafile = {"\1\0\x09\0"sv, 0, 18};
constexpr TSignature kPlaceableMetafile = {"\xD7\xCD\xC6\x9A", 0, 22};
constexpr TSignature kEnhancedMetafile = {" EMF", 40, 88};

TBytes ReadRest(TStream& stream) {
  TBytes bytes(std::max<std::int64_t>(stream.GetSize() - stream.GetPosition(), 0));
  stream.ReadBuffer(bytes);
  return bytes;
}

// A graphic of another kind is destroyed, which ends the references handed out for it earlier.
template <class Kind>
Kind& Force(std::unique_ptr<TGraphic>& graphic) {
  if (!dynamic_cast<Kind*>(graphic.get())) graphic = std::make_unique<Kind>();
  return static_cast<Kind&>(*graphic);
}

// Unknown bytes fall to `TMetafile`, whose own check then refuses them.
std::unique_ptr<TGraphic> GraphicFor(ByteView bytes) {
  if (kBitmap.Matches(bytes)) return std::make_unique<TBitmap>();
  if (kIcon.Matches(bytes)) return std::make_unique<TIcon>();
  return std::make_unique<TMetafile>();
}

}  // namespace

void TGraphic::LoadFromStream(TStream& stream) {
  TBytes bytes = ReadRest(stream);
  if (!bytes.empty() && !IsOwnFormat(bytes)) throw EInvalidGraphic("The image is not valid");
  FBytes = std::move(bytes);
}

void TGraphic::SaveToStream(TStream& stream) const { stream.WriteBuffer(FBytes); }

bool TBitmap::IsOwnFormat(ByteView bytes) const { return kBitmap.Matches(bytes); }

bool TMetafile::IsOwnFormat(ByteView bytes) const {
  return kPlainMetafile.Matches(bytes) || kPlaceableMetafile.Matches(bytes) ||
         kEnhancedMetafile.Matches(bytes);
}

bool TIcon::IsOwnFormat(ByteView bytes) const { return kIcon.Matches(bytes); }

const TClass& TPicture::Class() {
  static const auto info = DescribeClass<TPicture, TPersistent>("TPicture");
  return info;
}

TBitmap& TPicture::GetBitmap() { return Force<TBitmap>(FGraphic); }

TMetafile& TPicture::GetMetafile() { return Force<TMetafile>(FGraphic); }

TIcon& TPicture::GetIcon() { return Force<TIcon>(FGraphic); }

void TPicture::LoadFromStream(TStream& stream) {
  TMemoryStream content(ReadRest(stream));
  std::unique_ptr<TGraphic> graphic = GraphicFor(content.GetMemory());
  graphic->LoadFromStream(content);
  // Only a successful load gets here, so a failure keeps the old graphic, while an empty stream
  // clears it.
  FGraphic = graphic->IsEmpty() ? nullptr : std::move(graphic);
}

void TPicture::SaveToStream(TStream& stream) const {
  if (FGraphic) FGraphic->SaveToStream(stream);
}

}  // namespace vcl
