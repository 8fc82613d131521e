/// The Variant conversions that database layers use in their field hooks.

#include "core/Sql.h"
#include "platform/windows/Unicode.h"

namespace kestrune {
namespace {

auto ConvertOrDefault(auto convert) -> decltype(convert()) {
  try {
    return convert();
  } catch (const vcl::Exception&) {
    return {};
  }
}

}  // namespace

std::string TVeluneSQL::SetVarToStr(const vcl::Variant& value) {
  return ConvertOrDefault([&] { return value.ToString(); });
}

std::int32_t TVeluneSQL::SetVarToInt(const vcl::Variant& value) {
  return ConvertOrDefault([&] { return value.ToInteger(); });
}

std::int64_t TVeluneSQL::SetVarToInt64(const vcl::Variant& value) {
  return ConvertOrDefault([&] { return value.ToInt64(); });
}

double TVeluneSQL::SetVarToFloat(const vcl::Variant& value) {
  return ConvertOrDefault([&] { return value.ToDouble(); });
}

bool TVeluneSQL::SetVarToBoolean(const vcl::Variant& value) {
  return ConvertOrDefault([&] { return value.ToBoolean(); });
}

vcl::TDateTime TVeluneSQL::SetVarToDateTime(const vcl::Variant& value) {
  return ConvertOrDefault([&] { return value.ToDateTime(); });
}

vcl::Variant TVeluneSQL::StrToVarByte(vcl::ByteView bytes) {
  if (bytes.empty()) return vcl::Null;
  return vcl::TBytes(bytes.begin(), bytes.end());
}

vcl::Variant TVeluneSQL::StreamToVarByte(const vcl::TMemoryStream* stream) {
  return stream ? StrToVarByte(stream->GetMemory()) : vcl::Null;
}

std::string TVeluneSQL::StreamToStr(const vcl::TMemoryStream* stream) {
  return stream ? win::FromUtf16(stream->GetMemory()) : std::string();
}

bool TVeluneSQL::CheckVarType(const vcl::Variant& value, vcl::TVarType type) {
  switch (type) {
    case vcl::varSmallint:
    case vcl::varInteger:
    case vcl::varShortInt:
    case vcl::varByte:
    case vcl::varWord: return value.IsOrdinal();
    default: return value.GetType() == type;
  }
}

}  // namespace kestrune
