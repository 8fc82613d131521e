/*
 * Converts between the raw bytes of a field and the types that callers ask for. Getters load the
 * stored type through Read and setters pass their bytes on through Write, so the type that a
 * getter loads must match the one its setter stores. Variants come in through SetVarValue, which
 * converts them and calls the typed setter. Null reads as zero, false, an empty text or a default
 * date.
 */
#include "platform/db/ScalarFields.h"

#include <array>
#include <charconv>
#include <limits>
#include <utility>

#include "platform/rtl/Text.h"

namespace vcl {
namespace {

using TScalarBuffer = std::array<std::byte, sizeof(std::int64_t)>;

template <class T>
std::optional<T> Read(const TField& field) {
  TScalarBuffer buffer{};
  if (!field.GetData(buffer)) return {};
  return Load<T>(buffer);
}

// The stored type is that of the argument, hence the casts in the callers. The field's data size
// says how many bytes are passed on, and it must not exceed the eight of the buffer.
void Write(TField& field, auto value) {
  TScalarBuffer buffer{};
  Store(buffer, value);
  field.SetData(ByteView(buffer).first(field.GetDataSize()));
}

// A blank text becomes Null rather than a failed conversion; other texts go on untrimmed.
Variant TextOrNull(std::string_view text) { return Trim(text).empty() ? Variant(Null) : Variant(text); }

}  // namespace

std::string TOrdinalField::GetAsString() const { return IsNull() ? "" : std::to_string(GetAsLargeInt()); }

void TOrdinalField::SetAsString(std::string_view value) {
  if (Trim(value).empty()) return Clear();
  const auto number = TryStrToInt64(value);
  // Only the 64-bit range is checked here: "3000000000" parses, and TIntegerField then rejects it
  // in SetAsLargeInt.
  if (!number) RaiseInvalidValue();
  SetAsLargeInt(*number);
}

void TOrdinalField::SetVarValue(const Variant& value) {
  SetAsLargeInt(Converted([&] { return value.ToInt64(); }));
}

std::int64_t TIntegerField::GetAsLargeInt() const { return Read<std::int32_t>(*this).value_or(0); }

void TIntegerField::SetAsLargeInt(std::int64_t value) {
  // Must come before the cast, which would turn 2147483648 into -2147483648.
  if (!std::in_range<std::int32_t>(value)) RaiseInvalidValue();
  Write(*this, static_cast<std::int32_t>(value));
}

std::int64_t TLargeintField::GetAsLargeInt() const { return Read<std::int64_t>(*this).value_or(0); }

void TLargeintField::SetAsLargeInt(std::int64_t value) { Write(*this, value); }

std::string TFloatField::GetAsString() const { return IsNull() ? "" : FloatToStr(GetAsFloat()); }

void TFloatField::SetAsString(std::string_view value) { SetValue(TextOrNull(value)); }

std::int64_t TFloatField::GetAsLargeInt() const {
  // A plain cast would cut 2.7 to 2; the variant's conversion rounds.
  const Variant value = GetAsFloat();
  return Converted([&] { return value.ToInt64(); });
}

double TFloatField::GetAsFloat() const { return Read<double>(*this).value_or(0); }

void TFloatField::SetAsFloat(double value) { Write(*this, value); }

void TFloatField::SetVarValue(const Variant& value) {
  SetAsFloat(Converted([&] { return value.ToDouble(); }));
}

std::string TCurrencyField::GetDisplayText() const {
  if (IsNull()) return {};
  constexpr int kDecimals = 2;
  // The longest text has a sign, 309 digits, a point and two decimals, 313 characters in all, so
  // the 316 here suffice and the result's error code needs no check.
  std::array<char, std::numeric_limits<double>::max_exponent10 + 8> text;
  const auto result =
      std::to_chars(text.begin(), text.end(), GetAsFloat(), std::chars_format::fixed, kDecimals);
  return {text.data(), result.ptr};
}

std::string TBooleanField::GetAsString() const { return IsNull() ? "" : GetVarValue().ToString(); }

void TBooleanField::SetAsString(std::string_view value) { SetValue(TextOrNull(value)); }

bool TBooleanField::GetAsBoolean() const { return Read<std::uint16_t>(*this).value_or(0) != 0; }

void TBooleanField::SetAsBoolean(bool value) { Write(*this, static_cast<std::uint16_t>(value)); }

void TBooleanField::SetVarValue(const Variant& value) {
  SetAsBoolean(Converted([&] { return value.ToBoolean(); }));
}

std::string TDateTimeField::GetAsString() const {
  if (IsNull()) return {};
  switch (GetDataType()) {
    case ftDate: return DateToStr(GetAsDateTime());
    case ftTime: return TimeToStr(GetAsDateTime());
    default: return DateTimeToStr(GetAsDateTime());
  }
}

void TDateTimeField::SetAsString(std::string_view value) { SetValue(TextOrNull(value)); }

TDateTime TDateTimeField::GetAsDateTime() const {
  TScalarBuffer buffer{};
  if (!GetData(buffer)) return {};
  switch (GetDataType()) {
    case ftDate: return TimeStampToDateTime({.Date = Load<std::int32_t>(buffer)});
    // DateDelta is the day number of 30 December 1899, day zero of TDateTime, so only the fraction
    // is left: 43200000 milliseconds give 0.5.
    case ftTime: return TimeStampToDateTime({.Time = Load<std::int32_t>(buffer), .Date = DateDelta});
    default: return TimeStampToDateTime(MSecsToTimeStamp(Load<double>(buffer)));
  }
}

void TDateTimeField::SetAsDateTime(TDateTime value) {
  const TTimeStamp stamp = Converted([&] { return DateTimeToTimeStamp(value); });
  switch (GetDataType()) {
    case ftDate: return Write(*this, stamp.Date);
    case ftTime: return Write(*this, stamp.Time);
    // Whole milliseconds up to the year 9999 stay below 2^53, so the double holds them exactly.
    default: return Write(*this, static_cast<double>(TimeStampToMSecs(stamp)));
  }
}

void TDateTimeField::SetVarValue(const Variant& value) {
  SetAsDateTime(Converted([&] { return value.ToDateTime(); }));
}

}  // namespace vcl
