/*
 * Keeps a parameter's value in step with its type and its null and bound flags, and copies it from
 * and to other objects. The typed setters and the stream loads end in `Give`, which sets all four
 * at once. `SetAsVariant` instead fits the value to a type that is already set, and infers one
 * only when there is none. The assign methods build on these two and then correct `FBound` and the
 * names.
 */
#include "dataset/Param.h"

#include "core/Errors.h"
#include "dataset/Errors.h"
#include "platform/db/Field.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Strings.h"

namespace kestrune {
namespace {

TVeluneParamDataType TypeOfValue(const vcl::Variant& value) {
  if (value.GetIf<vcl::TBytes>()) return vtBlob;
  // As a statement takes it: a 64-bit integer, which is refused when it is sent if it is too large for one.
  if (value.GetIf<std::uint64_t>()) return vtInt64;
  return TypeOfKind(value.GetType());
}

vcl::Variant Converted(const vcl::Variant& text, TVeluneParamDataType type) {
  switch (type) {
    case vtInteger: return text.ToInteger();
    case vtInt64: return text.ToInt64();
    case vtFloat:
    case vtCurrency: return text.ToDouble();
    case vtDate:
    case vtTime:
    case vtDateTime: return text.ToDateTime();
    case vtBoolean: return text.ToBoolean();
    // Text, memo, binary and blob parameters keep the text as it is; for the last two,
    // `BinaryValue` makes the bytes when they are read.
    default: return text;
  }
}

}  // namespace

const vcl::TClass& TVeluneParam::Class() {
  static const auto info = vcl::DescribeClass<TVeluneParam, vcl::TPersistent>("TVeluneParam");
  return info;
}

void TVeluneParam::Give(TVeluneParamDataType type, vcl::Variant value) {
  FDataType = type;
  FValue = std::move(value);
  FBound = true;
  FNull = false;
}

// The null and bound flags stay, so a null parameter is still null under its new type. The old
// value is lost, so the type has to be set before the value.
void TVeluneParam::SetDataType(TVeluneParamDataType type) {
  FValue = 0;
  FDataType = type;
}

void TVeluneParam::Clear() {
  FValue = 0;
  FNull = true;
}

vcl::Variant TVeluneParam::GetAsVariant() const {
  // This test comes first because `BinaryValue` would give a null blob as empty bytes, which is a
  // value and not Null.
  if (FNull) return vcl::Null;
  if (!IsBinary()) return FValue;
  // No bytes are an empty value, which the server keeps as x'' and not as NULL.
  return BinaryValue();
}

void TVeluneParam::SetAsVariant(const vcl::Variant& value) {
  const bool hasValue = !value.IsEmpty() && !value.IsNull();
  // A date loses its time of day: 2.75 days becomes 2. The conversion runs before any member
  // changes, so a value that it refuses leaves the parameter as it was.
  FValue = FDataType == vtDate && hasValue ? Checked([&] { return vcl::DateOf(value.ToDateTime()); }) : value;
  if (FDataType == vtUnknown) FDataType = TypeOfValue(FValue);
  // Null counts as a given value and binds the parameter, while an empty Variant unbinds it. Both
  // make it null.
  FBound = !FValue.IsEmpty();
  FNull = !hasValue;
  // A value that no type fits is not kept, so that every getter reads the parameter as 0.
  if (FDataType == vtUnknown) Clear();
}

void TVeluneParam::RaiseInvalidValue(const vcl::Exception& cause) const {
  vcl::DatabaseErrorFmt(SZelParamValueError, {FName, cause.what()});
}

void TVeluneParam::SetText(std::string_view text) {
  const TVeluneParamDataType type = FDataType == vtUnknown ? vtString : FDataType;
  try {
    Give(type, Converted(text, type));
  } catch (const vcl::Exception&) {
    // The text "abc" for a `vtInteger` parameter ends here as a bound 0 that isn't null, and the
    // caller gets no error.
    Give(type, 0);
  }
}

std::string TVeluneParam::GetAsString() const {
  if (FNull) return {};
  if (FDataType == vtBoolean) return std::string(GetAsBoolean() ? ZEL_TXT_TRUE : ZEL_TXT_FALSE);
  if (FDataType != vtDate && FDataType != vtTime && FDataType != vtDateTime) return FValue.ToString();
  try {
    return vcl::DateTimeToStr({FValue.ToDouble()});
  } catch (const vcl::Exception&) {
    // A date or time that can't be converted or written reads as an empty text, the same as a null
    // one.
    return {};
  }
}

void TVeluneParam::LoadFromFile(const std::string& fileName, TVeluneParamBlobType type) {
  vcl::TFileStream file(fileName, vcl::fmOpenRead);
  LoadFromStream(file, type);
}

void TVeluneParam::Assign(const vcl::TPersistent& source) {
  if (const auto* param = dynamic_cast<const TVeluneParam*>(&source)) return AssignParam(*param);
  if (const auto* field = dynamic_cast<const vcl::TField*>(&source)) return AssignField(*field);
  // This comes before the stream test, so a string list becomes a memo even if it can also stream
  // itself.
  if (const auto* lines = dynamic_cast<const vcl::TStrings*>(&source)) return SetAsMemo(lines->GetText());
  const auto* streamable = dynamic_cast<const vcl::IStreamPersist*>(&source);
  if (!streamable) return TPersistent::Assign(source);
  vcl::TMemoryStream stream;
  streamable->SaveToStream(stream);
  LoadFromStream(stream, vtBlob);
}

void TVeluneParam::AssignTo(vcl::TPersistent& dest) const {
  if (auto* field = dynamic_cast<vcl::TField*>(&dest)) return field->SetValue(GetAsVariant());
  TPersistent::AssignTo(dest);
}

void TVeluneParam::AssignParam(const TVeluneParam& param) {
  if (&param == this) return;
  if (param.FNull) {
    FDataType = param.FDataType;
    Clear();
  } else if (param.IsBinary()) {
    // The bytes arrive as `vtBlob` even from a `vtBinary` source; a null source, handled above,
    // passes on its own type.
    SetAsBlob(param.BinaryValue());
  } else {
    Give(param.FDataType, param.FValue);
  }
  // `Give` has just bound this parameter and `Clear` leaves the flag alone, so the source's flag
  // has to be copied after them.
  FBound = param.FBound;
  FName = param.FName;
  FAlias = param.FAlias;
  if (FParamType == vptUnknown) FParamType = param.FParamType;
}

void TVeluneParam::AssignField(const vcl::TField& field) {
  const bool holdsBytes = field.GetDataType() == vcl::ftBytes || field.GetDataType() == vcl::ftVarBytes ||
                          field.GetDataType() == vcl::ftBlob;
  if (holdsBytes && !field.IsNull())
    SetAsBlob(field.GetAsBytes());
  else
    AssignFieldValue(field, field.GetValue());
  FName = FAlias = field.GetFieldName();
}

void TVeluneParam::AssignFieldValue(const vcl::TField& field, const vcl::Variant& value) {
  if (field.IsNull())
    Clear();
  else
    SetAsVariant(value);
  // A null field binds the parameter too, although `Clear` doesn't, so this must stay last.
  // Otherwise the parameter could still follow the master's field.
  FBound = true;
}

bool TVeluneParam::IsEqual(const TVeluneParam& param) const {
  // Compares the stored members, direction included. A copy made by `AssignParam` can thus differ
  // from its source, as it keeps a direction that it already had.
  return FValue == param.FValue && FName == param.FName && FAlias == param.FAlias &&
         FDataType == param.FDataType && FNull == param.FNull && FBound == param.FBound &&
         FParamType == param.FParamType;
}

}  // namespace kestrune
