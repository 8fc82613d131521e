/// A parameter list as form files hold it, little-endian:
///
///     list       int32 mark, int32 count, parameters
///     parameter  name, alias, uint8 data type, value unless the type is 0, uint8 null, bound and direction
///
/// A name, an alias and a value are an int32 length and that many bytes. An older form, which is only read,
/// lacks the mark and the last three bytes of each parameter.

#include <algorithm>
#include <bit>
#include <limits>

#include "dataset/Params.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormFile.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

static_assert(std::endian::native == std::endian::little);

constexpr std::int32_t kVersionMark = 0x7FFFFF01;
constexpr std::int32_t kMaxValueSize = 2048;

template <class T>
void Write(vcl::TStream& stream, std::type_identity_t<T> value) {
  stream.WriteBuffer(std::as_bytes(std::span(&value, 1)));
}

void WriteSized(vcl::TStream& stream, vcl::ByteView bytes) {
  Write<std::int32_t>(stream, static_cast<std::int32_t>(bytes.size()));
  stream.WriteBuffer(bytes);
}

template <class T>
T Read(vcl::TStream& stream) {
  T value;
  stream.ReadBuffer(std::as_writable_bytes(std::span(&value, 1)));
  return value;
}

vcl::TBytes ReadSized(vcl::TStream& stream, std::int32_t limit = std::numeric_limits<std::int32_t>::max()) {
  const auto size = Read<std::int32_t>(stream);
  if (size < 0 || size > limit || size > stream.GetSize() - stream.GetPosition())
    throw vcl::EReadError(vcl::Format("Invalid length %d in the stored parameters", {size}));
  vcl::TBytes bytes(size);
  stream.ReadBuffer(bytes);
  return bytes;
}

std::string ReadText(vcl::TStream& stream) { return win::FromAnsi(vcl::AnsiOf(ReadSized(stream))); }

}  // namespace

void TVeluneParams::DefineProperties(vcl::TFiler& filer) {
  filer.DefineBinaryProperty(
      "Data", [this](vcl::TStream& stream) { ReadBinaryData(stream); },
      [this](vcl::TStream& stream) { WriteBinaryData(stream); }, ParamsHaveData(filer));
}

bool TVeluneParams::ParamsHaveData(const vcl::TFiler& filer) const {
  const auto* ancestor = dynamic_cast<const TVeluneParams*>(filer.GetAncestor());
  return ancestor ? !IsEqual(*ancestor) : GetCount() > 0;
}

void TVeluneParams::WriteBinaryData(vcl::TStream& stream) const {
  Write<std::int32_t>(stream, kVersionMark);
  Write<std::int32_t>(stream, GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    const TVeluneParam& param = GetParam(i);
    WriteSized(stream, vcl::BytesOf(win::ToAnsi(param.GetName())));
    WriteSized(stream, vcl::BytesOf(win::ToAnsi(param.GetAlias())));
    Write<std::uint8_t>(stream, param.GetDataType());
    if (param.GetDataType() != vtUnknown) {
      const vcl::TBytes value = param.GetData();
      WriteSized(stream, vcl::ByteView(value).first(std::min<std::size_t>(value.size(), kMaxValueSize)));
    }
    Write<std::uint8_t>(stream, param.IsNull());
    Write<std::uint8_t>(stream, param.GetBound());
    Write<std::uint8_t>(stream, param.GetParamType());
  }
}

void TVeluneParams::ReadBinaryData(vcl::TStream& stream) {
  Clear();
  const auto first = Read<std::int32_t>(stream);
  const bool versioned = first == kVersionMark;
  const std::int32_t count = versioned ? Read<std::int32_t>(stream) : first;
  while (GetCount() < count) AddParam(ReadParam(stream, versioned));
}

std::unique_ptr<TVeluneParam> TVeluneParams::ReadParam(vcl::TStream& stream, bool hasFlags) {
  auto param = std::make_unique<TVeluneParam>(ReadText(stream));
  param->SetAlias(ReadText(stream));
  param->FDataType = static_cast<TVeluneParamDataType>(Read<std::uint8_t>(stream));
  if (param->IsBinary())
    param->SetAsBlob(ReadSized(stream, kMaxValueSize));
  else if (param->FDataType != vtUnknown)
    param->SetData(ReadSized(stream, kMaxValueSize));
  if (!hasFlags) return param;

  param->FNull = Read<std::uint8_t>(stream) != 0;
  param->FBound = Read<std::uint8_t>(stream) != 0;
  const auto direction = Read<std::uint8_t>(stream);
  if (direction > vptResult)
    throw vcl::EReadError(vcl::Format("Invalid parameter type %d in the stored parameters", {direction}));
  param->FParamType = static_cast<TVeluneParamType>(direction);
  return param;
}

}  // namespace kestrune
