/// Between the bytes of a column or host variable and a Variant, and the indicators beside them.
///
/// A text or byte string is followed by zero bytes to the end of its area. Writing keeps that up by clearing
/// only what the value before it covered, as a host variable's area is large and its value mostly short.

#include <algorithm>

#include "asa/AsaSql.h"
#include "asa/ColumnTypes.h"
#include "asa/TimeStamp.h"
#include "platform/windows/Unicode.h"

namespace kestrune {
namespace {

template <class Byte>
std::span<Byte> IndicatorOf(std::span<Byte> nulls, int fieldNo) {
  return nulls.subspan(fieldNo * sizeof(std::int16_t));
}

vcl::TBytes CopyOf(vcl::ByteView bytes) {
  vcl::TBytes copy;
  vcl::WriteAt(copy, 0, bytes);
  return copy;
}

/// Puts `value`, which fits, in place of the first `used` bytes.
void Replace(vcl::ByteSpan area, std::size_t used, vcl::ByteView value) {
  std::ranges::copy(value, area.begin());
  if (used > value.size()) std::ranges::fill(area.subspan(value.size(), used - value.size()), std::byte{});
}

vcl::ByteView CutTo(vcl::ByteView bytes, std::size_t size) {
  return bytes.first(std::min(bytes.size(), size));
}

/// Puts a text that leaves room for its terminator and holds no zero byte in place of the one before it.
void PutWholeText(vcl::ByteSpan area, vcl::ByteView text) {
  const vcl::ByteSpan rest = area.subspan(text.size());
  if (rest[0] != std::byte{}) std::memset(rest.data(), 0, vcl::UpToZero(rest).size());
  vcl::CopyBytes(text, area);
}

/// Cuts the text at its first zero byte, and so that its terminator fits.
void PutText(vcl::ByteSpan area, vcl::ByteView text) {
  PutWholeText(area, vcl::UpToZero(CutTo(text, area.size() - 1)));
}

void PutCountedBytes(vcl::ByteSpan area, vcl::ByteView bytes) {
  const vcl::ByteSpan valueArea = area.subspan(sizeof(std::uint16_t));
  const vcl::ByteView value = CutTo(bytes, valueArea.size());
  Replace(valueArea, CountedBytes(area).size(), value);
  vcl::Store(area, static_cast<std::uint16_t>(value.size()));
}

/// Into a column's stream, or into a host variable, which has the value's own size.
void PutLongValue(vcl::ByteSpan area, TVeluneBlobStream* blob, vcl::ByteView value) {
  if (!blob) return Replace(area, 0, CutTo(value, area.size()));
  blob->Truncate();
  blob->Write(value);
}

/// The value as text, which `converted` keeps unless the value holds it already.
std::string_view TextOf(const vcl::Variant& value, std::string& converted) {
  if (const auto* text = value.GetIf<std::string>()) return *text;
  return converted = TVeluneSQL::SetVarToStr(value);
}

}  // namespace

vcl::Variant TAsaSQL::ConvertFromField(vcl::ByteView bytes, TVeluneFieldTypes type, TVeluneBlobStream* blob) {
  // ASCII is the same in every code page, and is the commonest text.
  if (type == vtString)
    if (const std::string_view text = vcl::Utf8Of(vcl::UpToZero(bytes)); win::IsAscii(text)) return text;
  return ConvertOtherFromField(bytes, type, blob);
}

vcl::Variant TAsaSQL::ConvertOtherFromField(vcl::ByteView bytes, TVeluneFieldTypes type,
                                            TVeluneBlobStream* blob) {
  if (blob && (blob->GetIsDirty() || IsBlobTruncated(blob))) {
    if (!blob->Load()) return vcl::Null;
    bytes = blob->GetBlobBuf();
  } else if (type == vtString || type == vtMemo || type == vtWideString || type == vtWideMemo) {
    bytes = vcl::UpToZero(bytes);
  }

  switch (type) {
    case vtDate:
    case vtTime:
    case vtDateTime: return GetAsaTimeStamp(vcl::Load<esql::Tsqldatetime>(bytes));
    case vtBoolean: return bytes[0] != std::byte{};
    case vtString:
    case vtMemo: return FromClient(vcl::AnsiOf(bytes));
    case vtWideString:
    case vtWideMemo: return vcl::Utf8Of(bytes);
    case vtBinary: return CopyOf(CountedBytes(bytes));
    case vtBlob: return CopyOf(bytes);
    default: return vcl::Null;
  }
}

void TAsaSQL::PutFieldData(vcl::ByteSpan bytes, TVeluneFieldTypes type, const vcl::Variant& value,
                           TVeluneBlobStream* blob) {
  // The commonest values go as they are. ASCII is the same in every code page.
  const auto* text = value.GetIf<std::string>();
  if (type == vtInteger || type == vtFloat ||
      (type == vtString && text && text->size() < bytes.size() && win::IsAsciiWithoutZero(*text)))
    return PutPlainFieldData(bytes, type, value);
  ConvertToField(bytes, type, value, blob);
}

void TAsaSQL::PutPlainValues(TValues values, TVeluneVariableDefs& variables) {
  const vcl::ByteSpan buffer = variables.GetBuffer();
  for (auto value = values.begin(); const TVeluneFieldDef& def : variables)
    PutPlainFieldData(def.In(buffer), def.GetDataType(), *value++);
}

inline void TAsaSQL::PutPlainFieldData(vcl::ByteSpan bytes, TVeluneFieldTypes type,
                                       const vcl::Variant& value) {
  switch (type) {
    case vtInteger:
      if (const auto* whole = value.GetIf<std::int32_t>()) return vcl::Store(bytes, *whole);
      break;
    case vtFloat:
      if (const auto* real = value.GetIf<double>()) return vcl::Store(bytes, *real);
      break;
    case vtString:
      // The characters have been looked at. The length is looked at again, as it keeps the write in bounds.
      if (const auto* text = value.GetIf<std::string>(); text && text->size() < bytes.size())
        return PutWholeText(bytes, vcl::BytesOf(*text));
      break;
    default: break;
  }
  ConvertToField(bytes, type, value, nullptr);  // No blob type comes this way.
}

void TAsaSQL::ConvertToField(vcl::ByteSpan bytes, TVeluneFieldTypes type, const vcl::Variant& value,
                             TVeluneBlobStream* blob) {
  const auto* array = value.GetIf<vcl::TBytes>();
  std::string converted;
  switch (type) {
    case vtInteger: vcl::Store(bytes, SetVarToInt(value)); break;
    case vtInt64: vcl::Store(bytes, SetVarToInt64(value)); break;
    case vtFloat:
    case vtCurrency: vcl::Store(bytes, SetVarToFloat(value)); break;
    case vtDate:
    case vtTime:
    case vtDateTime: {
      esql::Tsqldatetime record;
      try {
        PutAsaTimeStamp(type != vtTime, SetVarToDateTime(value), record);
      } catch (const vcl::EConvertError&) {
        // The record has no room for such a moment. It is the caller's error, like any other refused value.
        RaiseLastError(ExceptionClass<EVeluneException>, ZELASA_ERR_DATE_OUT_OF_RANGE, 0);
      }
      vcl::Store(bytes, record);
      break;
    }
    case vtBoolean: bytes[0] = std::byte{SetVarToBoolean(value)}; break;
    case vtString: PutText(bytes, vcl::BytesOf(ToClient(TextOf(value, converted)))); break;
    case vtWideString:
      PutText(bytes, vcl::BytesOf(win::TruncateUtf8(TextOf(value, converted), bytes.size() - 1)));
      break;
    case vtMemo:
      if (value.IsString()) PutLongValue(bytes, blob, vcl::BytesOf(ToClient(TextOf(value, converted))));
      break;
    case vtWideMemo:
      if (!value.IsString()) break;
      if (const std::string_view text = TextOf(value, converted); blob)
        PutLongValue(bytes, blob, vcl::BytesOf(win::ToUtf16(text)));
      else
        PutLongValue(bytes, nullptr, vcl::BytesOf(text));
      break;
    case vtBinary:
      if (array) PutCountedBytes(bytes, *array);
      break;
    case vtBlob:
      if (array) PutLongValue(bytes, blob, *array);
      break;
    case vtUnknown: break;
  }
}

bool TAsaSQL::GetNullIndicator(vcl::ByteView nulls, int fieldNo) const {
  return vcl::Load<std::int16_t>(IndicatorOf(nulls, fieldNo)) == esql::kNullIndicator;
}

void TAsaSQL::PutNullIndicator(vcl::ByteSpan nulls, int fieldNo, bool isNull) const {
  vcl::Store<std::int16_t>(IndicatorOf(nulls, fieldNo), isNull ? esql::kNullIndicator : 0);
}

/// In the row, a `vtBlob` has no length to tell where its bytes end.
bool TAsaSQL::GetBlobTruncIndicator(vcl::ByteView nulls, int fieldNo) const {
  return GetBlobSize() == 0 || vcl::Load<std::int16_t>(IndicatorOf(nulls, fieldNo)) > 0 ||
         GetFieldType(fieldNo) == vtBlob;
}

bool TAsaSQL::IsBlobTruncated(const TVeluneBlobStream* blob) const {
  const int fieldNo = blob ? blob->GetFieldNo() : -1;
  return fieldNo >= 0 && fieldNo < GetFieldCount() && GetBlobTruncIndicator(FCurrNullsBuffer, fieldNo);
}

void TAsaSQL::MarkBlobTruncated(int fieldNo) {
  vcl::Store<std::int16_t>(IndicatorOf(GetCurrNullsBuffer(), fieldNo), esql::kMaxEntryLength);
}

}  // namespace kestrune
