#include "core/FieldDefs.h"

#include <algorithm>

#include "platform/windows/Collation.h"

namespace kestrune {

TVeluneFieldTypes TypeOfKind(vcl::TVarType kind) {
  switch (kind) {
    case vcl::varSmallint:
    case vcl::varInteger:
    case vcl::varShortInt:
    case vcl::varByte:
    case vcl::varWord: return vtInteger;
    case vcl::varSingle:
    case vcl::varDouble:
    case vcl::varLongWord: return vtFloat;
    case vcl::varCurrency: return vtCurrency;
    case vcl::varDate: return vtDateTime;
    case vcl::varOleStr:
    case vcl::varString:
    case vcl::varUString: return vtString;
    case vcl::varBoolean: return vtBoolean;
    case vcl::varInt64: return vtInt64;
    case vcl::varByteArray: return vtBinary;
    default: return vtUnknown;
  }
}

TVeluneFieldDef::TVeluneFieldDef(std::string_view name, int fieldNo, int offset,
                                 const TVeluneFieldAttributes& attributes)
    : FFieldNo(fieldNo), FOffset(offset), FAttributes(attributes) {
  SetName(name);
}

void TVeluneFieldDef::SetName(std::string_view name) {
  FName = name;
  FAnsiName = win::ToAnsi(FName);
}

TVeluneFieldDef& TVeluneFieldDefs::AddFieldDef(std::string_view name,
                                               const TVeluneFieldAttributes& attributes) {
  TVeluneFieldDef& def = FItems.emplace_back(name, GetCount(), Size(), attributes);
  FAnyBlob = FAnyBlob || IsBlobType(attributes.DataType);
  return def;
}

int TVeluneFieldDefs::IndexOf(std::string_view name) const {
  for (const TVeluneFieldDef& def : FItems)
    if (win::SameText(def.GetName(), name)) return def.GetFieldNo();
  return -1;
}

void TVeluneVariableDefs::Clear() {
  TVeluneFieldDefs::Clear();
  SetBufSize(0);
  FIsBound = false;
}

void TVeluneVariableDefs::ClearBuffer() { std::ranges::fill(FBuffer, std::byte{}); }

}  // namespace kestrune
