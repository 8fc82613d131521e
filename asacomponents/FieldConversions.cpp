#include "asacomponents/FieldConversions.h"

#include <algorithm>

#include "asa/TimeStamp.h"
#include "platform/db/Errors.h"
#include "platform/windows/Unicode.h"

namespace kestrune {
namespace {

using TLengthWord = std::uint16_t;

vcl::TTimeStamp StampOfColumn(vcl::ByteView column) {
  return vcl::DateTimeToTimeStamp(GetAsaTimeStamp(vcl::Load<esql::Tsqldatetime>(column)));
}

vcl::TTimeStamp StampOfField(TVeluneFieldTypes type, vcl::ByteView field) {
  if (type == vtDate) return {.Date = vcl::Load<std::int32_t>(field)};
  if (type == vtTime) return {.Time = vcl::Load<std::int32_t>(field), .Date = vcl::DateDelta};
  return vcl::MSecsToTimeStamp(vcl::Load<double>(field));
}

void PutDateTime(const TVeluneFieldDef& def, vcl::ByteSpan column, vcl::ByteView field) {
  const TVeluneFieldTypes type = def.GetDataType();
  esql::Tsqldatetime record{};
  try {
    PutAsaTimeStamp(type != vtTime, vcl::TimeStampToDateTime(StampOfField(type, field)), record);
  } catch (const vcl::EConvertError&) {
    vcl::DatabaseErrorFmt(vcl::SFieldValueError, {def.GetName()});
  }
  vcl::Store(column, record);
}

/// As in a fetched row, so that equal values have equal bytes.
void PutPadded(vcl::ByteSpan area, vcl::ByteView value) {
  std::ranges::fill(area.subspan(vcl::CopyBytes(value, area)), std::byte{});
}

/// Bytes that keep their length, in a row and in an `ftVarBytes` field alike: the length word, the bytes it
/// counts, cut to the room of `area`, and zeros after them.
void PutCounted(vcl::ByteSpan area, vcl::ByteView from) {
  const vcl::ByteView value = vcl::CountedBytes(from);
  const vcl::ByteSpan room = area.subspan(sizeof(TLengthWord));
  vcl::Store(area, static_cast<TLengthWord>(std::min(value.size(), room.size())));
  PutPadded(room, value);
}

void GetWideText(vcl::ByteView column, vcl::ByteSpan field) {
  if (field.size() < sizeof(char16_t)) return;
  const vcl::ByteSpan room = field.first(field.size() - sizeof(char16_t));
  vcl::Store(field.subspan(win::ToUtf16(vcl::Utf8Of(vcl::UpToZero(column)), room)), u'\0');
}

void PutWideText(vcl::ByteSpan column, vcl::ByteView field) {
  const std::string text = win::FromUtf16(field);
  PutPadded(column, vcl::BytesOf(win::TruncateUtf8(text.c_str(), column.size() - 1)));
}

}  // namespace

void AsaRecBufToField(const TVeluneFieldDef& def, vcl::ByteView column, vcl::ByteSpan field) {
  switch (def.GetDataType()) {
    case vtString:
    case vtInteger:
    case vtInt64:
    case vtFloat:
    case vtCurrency: vcl::CopyBytes(column, field); break;
    case vtDate: vcl::Store(field, StampOfColumn(column).Date); break;
    case vtTime: vcl::Store(field, StampOfColumn(column).Time); break;
    case vtDateTime:
      vcl::Store(field, static_cast<double>(vcl::TimeStampToMSecs(StampOfColumn(column))));
      break;
    case vtBoolean: vcl::Store<std::uint16_t>(field, column[0] != std::byte{}); break;
    case vtBinary: PutCounted(field, column); break;
    case vtWideString: GetWideText(column, field); break;
    default: break;
  }
}

void AsaFieldToRecBuf(const TVeluneFieldDef& def, vcl::ByteSpan column, vcl::ByteView field) {
  switch (def.GetDataType()) {
    case vtString: PutPadded(column.first(column.size() - 1), vcl::UpToZero(field)); break;
    case vtInteger:
    case vtInt64:
    case vtFloat:
    case vtCurrency: vcl::CopyBytes(field, column); break;
    case vtDate:
    case vtTime:
    case vtDateTime: PutDateTime(def, column, field); break;
    case vtBoolean: column[0] = std::byte{vcl::Load<std::uint16_t>(field) != 0}; break;
    case vtBinary: PutCounted(column, field); break;
    case vtWideString: PutWideText(column, field); break;
    default: break;
  }
}

}  // namespace kestrune
