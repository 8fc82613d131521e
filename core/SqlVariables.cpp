/// How parameter values become host variables, and how outputs are read back.

#include <algorithm>

#include "core/Sql.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

/// Sizes and offsets in a row are 32-bit.
int CheckedSize(std::size_t size) {
  if (!std::in_range<int>(size)) throw EVeluneException("The parameter values are too long");
  return static_cast<int>(size);
}

/// Spares the commonest values the work of being typed anew at each execution. False decides nothing, so a
/// text with a zero character goes on to be refused there. In line, as each value of each run is asked.
[[gnu::always_inline]] inline bool PlainlyFits(const vcl::Variant& value, const TVeluneFieldDef& def) {
  if (value.GetIf<std::int32_t>()) return def.GetDataType() == vtInteger;
  if (value.GetIf<double>()) return def.GetDataType() == vtFloat;
  const auto* text = value.GetIf<std::string>();
  return text && def.GetDataType() == vtString && std::ssize(*text) < def.GetSize() &&
         win::IsAsciiWithoutZero(*text);
}

}  // namespace

const vcl::Variant ZelEmptyParam = vcl::Null;

void TVeluneSQL::RequireNoZeroChar(std::string_view text, std::string_view what) {
  if (text.find('\0') != std::string_view::npos) RaiseMisuse(vcl::Format(ZEL_ERR_ZERO_CHAR, {what}));
}

TVeluneSQL::TVariableType TVeluneSQL::InternalGetVariableTypeAndLength(const vcl::Variant& value) {
  // A value that fits keeps the type's usual length, so that the next one can use the same binding.
  const auto inRowOrLong = [this](TVeluneFieldTypes inRow, TVeluneFieldTypes asLong, std::size_t size,
                                  int terminator) -> TVariableType {
    const int length = InternalGetVariableLength(inRow);
    if (CheckedSize(size) <= length - terminator) return {inRow, length};
    return {asLong, CheckedSize(size)};
  };
  const auto ofText = [&](std::string_view text) {
    const TVariableType type = win::IsAscii(text) ? inRowOrLong(vtString, vtMemo, text.size(), 1)
                                                  : inRowOrLong(vtWideString, vtWideMemo, text.size(), 1);
    if (!IsBlobType(type.DataType)) RequireNoZeroChar(text, "A text parameter");
    return type;
  };

  if (const auto* text = value.GetIf<std::string>()) return ofText(*text);
  if (const auto* bytes = value.GetIf<vcl::TBytes>()) return inRowOrLong(vtBinary, vtBlob, bytes->size(), 0);
  if (const auto* large = value.GetIf<std::uint64_t>()) {
    // Servers have no type for the range above; NULL in its place would lose the value without a word.
    if (!std::in_range<std::int64_t>(*large))
      RaiseMisuse(vcl::Format(ZEL_ERR_PARAM_TOO_LARGE, {SetVarToStr(value)}));
    return {vtInt64, InternalGetVariableLength(vtInt64)};
  }
  const TVeluneFieldTypes type = TypeOfKind(value.GetType());
  if (type == vtString) return ofText(value.ToString());
  return {type, InternalGetVariableLength(type)};
}

bool TVeluneSQL::InternalNeedNewVariables(TValues values, const TVeluneVariableDefs& variables) {
  const auto fits = [this](const vcl::Variant& value, const TVeluneFieldDef& def) {
    if (PlainlyFits(value, def)) return true;
    const auto [type, length] = InternalGetVariableTypeAndLength(value);
    return type == def.GetDataType() && length == def.GetSize() && !IsBlobType(type);
  };
  return values.empty() || !std::ranges::equal(values, variables, fits);
}

void TVeluneSQL::InternalSetVariables(TValues values, TVeluneVariableDefs& variables) {
  // Most runs give values of the kinds that the run before gave. Checked once against their definitions, they
  // go into the buffer without a second look.
  if (!values.empty() && std::ranges::equal(values, variables, PlainlyFits))
    return PutPlainValues(values, variables);
  if (InternalNeedNewVariables(values, variables)) {
    variables.Clear();
    try {
      for (const vcl::Variant& value : values) {
        auto [type, length] = InternalGetVariableTypeAndLength(value);
        const int extType = InternalGetVariableExtType(type);
        CheckedSize(static_cast<std::size_t>(variables.Size()) + length);
        InternalAddFieldDef(variables, "?", {.DataType = type, .ExtDataType = extType, .Size = length});
      }
      variables.SetBufSize(variables.Size());
    } catch (...) {
      variables.Clear();  // Definitions without their buffer would be taken for reusable.
      throw;
    }
  }
  PutValues(values, variables);
}

void TVeluneSQL::PutValues(TValues values, TVeluneVariableDefs& variables) {
  const vcl::ByteSpan buffer = variables.GetBuffer();
  for (auto value = values.begin(); const TVeluneFieldDef& def : variables)
    PutFieldData(def.In(buffer), def.GetDataType(), *value++, nullptr);
}

vcl::Variant TVeluneSQL::GetOutVar(const vcl::Variant& variable) {
  if (const TVeluneFieldDef* def = Find(FVariablesExecOut, variable)) return InternalGetOutValue(*def);
  if (const TVeluneFieldDef* def = Find(FVariablesExecIn, variable))
    return GetFieldData(def->In(FVariablesExecIn.GetBuffer()), def->GetDataType(), nullptr);
  RaiseMisuse(vcl::Format(ZEL_ERR_PARAM_NOT_FOUND, {SetVarToStr(variable)}));
}

}  // namespace kestrune
