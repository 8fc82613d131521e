#include "dbexpress/Items.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

#include "asa/Errors.h"
#include "dbexpress/HostValues.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

using namespace dbx;

FieldType DbxTypeOf(TVeluneFieldTypes type) {
  switch (type) {
    case vtString: return fldZSTRING;
    case vtInteger:
    case vtInt64: return fldINT32;
    case vtFloat:
    case vtCurrency: return fldFLOAT;
    case vtDate: return fldDATE;
    case vtTime: return fldTIME;
    case vtDateTime: return fldDATETIME;
    case vtBoolean: return fldBOOL;
    case vtBinary: return fldVARBYTES;
    case vtMemo:
    case vtBlob: return fldBLOB;
    default: return fldUNKNOWN;
  }
}

SmallInt PrecisionOf(int valueBytes) {
  return static_cast<SmallInt>(std::clamp<int>(valueBytes, 1, std::numeric_limits<SmallInt>::max()));
}

/// What the getter of the type writes. A text and bytes take the room that the row has for them, and a long
/// value is read by the size of each one.
LongWord LengthOf(FieldType type, const TVeluneFieldAttributes& attributes) {
  if (IsBlobType(attributes.DataType)) return 0;
  switch (type) {
    case fldINT32:
    case fldDATE:
    case fldTIME: return sizeof(Integer);
    case fldFLOAT: return sizeof(double);
    case fldDATETIME: return sizeof(TSQLTimeStamp);
    case fldBOOL: return sizeof(Word);
    default: return static_cast<LongWord>(attributes.Size);
  }
}

/// No bytes are an empty value, as x'' is, and not NULL.
vcl::Variant BytesAt(const void* buffer, LongWord length) {
  const auto* bytes = static_cast<const std::byte*>(buffer);
  return vcl::TBytes(bytes, bytes + length);
}

template <class T>
vcl::TBytes BytesOfValue(const T& value) {
  vcl::TBytes bytes(sizeof value);
  vcl::Store(bytes, value);
  return bytes;
}

vcl::TBytes DateTimeAs(Word logicalType, vcl::TDateTime value) {
  switch (logicalType) {
    case fldDATE: return BytesOfValue(ToHostDate(value));
    case fldTIME: return BytesOfValue(ToHostTime(value));
    case fldTIMESTAMP:
      return BytesOfValue(static_cast<double>(vcl::TimeStampToMSecs(vcl::DateTimeToTimeStamp(value))));
    default: return BytesOfValue(ToHostTimeStamp(value));
  }
}

/// Bytes in the host's form: for `fldVARBYTES` with their length word in front, for `fldBYTES` filled up with
/// zeros to the `room` of a value of fixed length.
vcl::TBytes BytesAs(Word logicalType, const vcl::TBytes& bytes, std::size_t room) {
  if (logicalType == fldBYTES && bytes.size() < room) {
    vcl::TBytes padded(room);
    vcl::CopyBytes(bytes, padded);
    return padded;
  }
  if (logicalType != fldVARBYTES) return bytes;
  vcl::TBytes counted(sizeof(Word) + bytes.size());
  vcl::Store(counted, static_cast<Word>(bytes.size()));
  vcl::CopyBytes(bytes, vcl::ByteSpan(counted).subspan(sizeof(Word)));
  return counted;
}

/// An integer in the width of the integer type that the host declared, which is the width that the metadata
/// announces; none when it doesn't fit that type. Other types take it in the width that it is held in.
std::optional<vcl::TBytes> IntegerAs(Word logicalType, std::int64_t number, bool held64, std::size_t room) {
  const bool isUnsigned = logicalType == fldUINT16 || logicalType == fldUINT32;
  switch (logicalType) {
    case fldINT16:
    case fldUINT16:
      // A host of a small integer may have no room for more; one with room has always had 4 bytes.
      if (room < sizeof(Integer)) {
        if (isUnsigned ? !std::in_range<Word>(number) : !std::in_range<SmallInt>(number)) return std::nullopt;
        return BytesOfValue(static_cast<Word>(number));
      }
      [[fallthrough]];
    case fldINT32:
    case fldUINT32:
      if (isUnsigned ? !std::in_range<LongWord>(number) : !std::in_range<Integer>(number))
        return std::nullopt;
      return BytesOfValue(static_cast<LongWord>(number));
    default: return held64 ? BytesOfValue(number) : BytesOfValue(static_cast<Integer>(number));
  }
}

/// An output in the host's form, for a buffer of `room` bytes; none for an integer that doesn't fit the type
/// that the host declared.
std::optional<vcl::TBytes> HostForm(const vcl::Variant& value, Word logicalType, std::size_t room) {
  if (const auto* bytes = value.GetIf<vcl::TBytes>()) return BytesAs(logicalType, *bytes, room);
  if (const auto* moment = value.GetIf<vcl::TDateTime>()) return DateTimeAs(logicalType, *moment);
  // In 16 bits, as the cursor gives a Boolean, unless the host has room for one byte only.
  if (const auto* flag = value.GetIf<bool>())
    return room >= sizeof(Word) ? BytesOfValue(Word{*flag}) : vcl::TBytes{std::byte{*flag}};
  if (const auto* large = value.GetIf<std::int64_t>()) return IntegerAs(logicalType, *large, true, room);
  if (value.IsOrdinal()) return IntegerAs(logicalType, value.ToInteger(), false, room);
  if (!value.IsString()) return BytesOfValue(value.ToDouble());
  const win::AnsiString text = win::ToAnsi(value.ToString()) + '\0';
  const vcl::ByteView bytes = vcl::BytesOf(text);
  return vcl::TBytes{bytes.begin(), bytes.end()};
}

}  // namespace

THostField HostFieldOf(const TVeluneFieldAttributes& attributes) {
  THostField field{.Type = DbxTypeOf(attributes.DataType)};
  field.Length = LengthOf(field.Type, attributes);
  if (field.Type == fldZSTRING) field.Precision = PrecisionOf(attributes.Size - 1);
  if (field.Type == fldVARBYTES) field.Precision = PrecisionOf(attributes.Size - 2);
  if (field.Type == fldBLOB) field.SubType = attributes.DataType == vtMemo ? fldstMEMO : fldstBINARY;
  return field;
}

TSQLColumnZEL::TSQLColumnZEL(TVeluneSQL& sql, const TVeluneFieldDef& def)
    : FName(win::ToAnsi(def.GetName())),
      FFieldType(def.GetDataType()),
      FScale(static_cast<SmallInt>(def.GetDecimals())),
      FData(def.In(sql.GetCurrBuffer())),
      FNullInd(sql.GetCurrNullsBuffer().subspan(sizeof(std::int16_t) * def.GetFieldNo())) {
  const THostField field = HostFieldOf({.DataType = FFieldType, .Size = def.GetSize()});
  FDbxType = field.Type;
  FDbxSubType = field.SubType;
  FLength = field.Length;
  FPrecision = field.Precision;
  if (FDbxType == fldBLOB) FBlobStream = sql.GetBlobManager().BlobByName(def.GetName());
}

bool TSQLParamZEL::CopyFromBuffer(const void* buffer, LongWord length, Word subType) {
  if (!buffer) throw vcl::EConvertError("The parameter is not null, but has no buffer");
  switch (FLogicalType) {
    case fldZSTRING: FValue = ReadHostText(buffer); break;
    case fldBOOL: FValue = ReadHost<std::uint8_t>(buffer) != 0; break;
    case fldINT16: FValue = Integer{ReadHost<SmallInt>(buffer)}; break;
    case fldINT32: FValue = ReadHost<Integer>(buffer); break;
    case fldUINT16: FValue = Integer{ReadHost<Word>(buffer)}; break;
    case fldUINT32: FValue = std::int64_t{ReadHost<LongWord>(buffer)}; break;
    case fldINT64: FValue = ReadHost<std::int64_t>(buffer); break;
    case fldFLOAT: FValue = ReadHost<double>(buffer); break;
    case fldDATE: FValue = FromHostDate(ReadHost<Integer>(buffer)); break;
    case fldTIME: FValue = FromHostTime(ReadHost<Integer>(buffer)); break;
    case fldTIMESTAMP:
      FValue = vcl::TimeStampToDateTime(vcl::MSecsToTimeStamp(ReadHost<double>(buffer)));
      break;
    case fldDATETIME: FValue = FromHostTimeStamp(ReadHost<TSQLTimeStamp>(buffer)); break;
    case fldBYTES:
    case fldVARBYTES: FValue = BytesAt(buffer, length); break;
    case fldBLOB:
      if (subType != fldstMEMO && subType != fldstBINARY) return false;
      if (subType == fldstMEMO) {
        // A memo, like bytes, is the `length` bytes of its buffer, which need not end with a zero character.
        // A host that counts the terminator too has it dropped, so that only a zero within the text is
        // refused.
        std::string_view text(static_cast<const char*>(buffer), length);
        if (text.ends_with('\0')) text.remove_suffix(1);
        FValue = win::FromAnsi(win::AnsiView(text.data(), text.size()));
      } else {
        FValue = BytesAt(buffer, length);
      }
      break;
    default: return false;
  }
  return true;
}

void TSQLParamZEL::CopyToBuffer(vcl::ByteSpan buffer) const {
  // Else each character that the code page lacks would arrive as "?".
  if (FValue.IsString() && !win::TryToAnsi(FValue.ToString()))
    throw EAsaException(vcl::Format(
        "The value of parameter \"%s\" holds a character that Windows-1252 lacks, so it has no 8-bit form",
        {FName}));
  const std::optional<vcl::TBytes> form = HostForm(FValue, FLogicalType, buffer.size());
  if (!form)
    throw EAsaException(
        vcl::Format("The value %s of parameter \"%s\" does not fit the type that it was given",
                    {FValue.ToString(), FName}));
  const vcl::TBytes& bytes = *form;
  if (bytes.size() > buffer.size())
    throw EAsaException(vcl::Format("The value of parameter \"%s\" needs %d bytes, but the buffer has %d",
                                    {FName, bytes.size(), buffer.size()}));
  std::ranges::copy(bytes, buffer.begin());
}

}  // namespace kestrune
