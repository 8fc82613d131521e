#pragma once

/// Conversions that give the same value in another form, or throw. A result may point into its argument or
/// into `buffer`, which may be the very string that the argument points into.

#include <cstdint>

#include "embedded/values/DataType.h"
#include "embedded/values/Moment.h"
#include "embedded/values/Value.h"
#include "platform/windows/CodePage.h"

namespace embedded {

[[noreturn]] void ThrowConversionError(const Value& value, std::string_view target);

/// These take no NULL.
std::int64_t ToInteger(const Value& value);
double ToReal(const Value& value);
/// An integer or a real number, whichever the value is.
Value ToNumber(const Value& value);
Moment ToMoment(const Value& value);
/// Bytes are taken as UTF-8, or as ANSI when they are not that.
std::string_view ToText(const Value& value, std::string& buffer);

/// Between UTF-8 and the bytes of ANSI text.
std::string_view EncodeAnsi(std::string_view text, std::string& buffer);
std::string_view DecodeAnsi(std::string_view bytes, std::string& buffer);

/// The value as a column or variable of `type` holds it; an error names the `holder`. A decimal is rounded to
/// its scale, and a date or a time takes its part of a timestamp.
Value ToStored(const Value& value, const DataType& type, std::string_view holder, std::string& buffer);

/// What a column or variable of a type takes as it is: the values for which `ToStored` is sure to give them
/// back unchanged. Taken out of the type once, as a parameter's values are bound at every run.
class StoredForm {
 public:
  explicit StoredForm(const DataType& type)
      : FIntegers(type.Is(Family::Integer)),
        FReals(type.Is(Family::Real) && type.domain != Domain::Decimal),
        FTexts(type.IsText()),
        FLeast(type.Info().least),
        FMost(type.Info().most),
        FLongestText(type.length == 0 ? PTRDIFF_MAX : type.length) {}

  bool Holds(const Value& value) const {
    switch (value.kind) {
      case Value::Kind::Integer: return FIntegers && value.integer >= FLeast && value.integer <= FMost;
      case Value::Kind::Real: return FReals;
      case Value::Kind::Text:
        return FTexts && std::ssize(value.data) <= FLongestText && (value.ascii || win::IsAscii(value.data));
      default: return value.IsNull();
    }
  }

 private:
  bool FIntegers;
  bool FReals;
  bool FTexts;
  std::int64_t FLeast;
  std::int64_t FMost;
  std::ptrdiff_t FLongestText;
};

/// The value in the form that compares truly with the stored values of `type`; as it is when it has none.
/// A text that is no date or time is an error there: as text, "31/12/1999" is later than any day of 2024.
Value ToComparable(const Value& value, const DataType& type, std::string& buffer);
/// Whether `ToComparable` gives `value` back as it is, whatever the type: a number or NULL does, as only a
/// text or bytes can need another form to compare truly.
inline bool ComparesAsItIs(const Value& value) {
  return value.kind != Value::Kind::Text && value.kind != Value::Kind::Bytes;
}

}  // namespace embedded
