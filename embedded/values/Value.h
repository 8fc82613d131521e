#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/windows/LargeBuffers.h"

namespace embedded {

/// A value as SQLite keeps it. It does not own its data. Text is UTF-8; dates and times are text.
struct Value {
  enum class Kind { Null, Integer, Real, Text, Bytes };

  Kind kind = Kind::Null;
  /// Of a text: found to be all ASCII where it came in, so that binding it need not look at it again.
  bool ascii = false;
  union {
    std::int64_t integer = 0;
    double real;
  };
  std::string_view data;  ///< Of text and bytes; else empty.

  static Value OfInteger(std::int64_t number) { return {Kind::Integer, false, {number}}; }
  static Value OfReal(double number) { return {Kind::Real, false, {.real = number}}; }
  static Value OfText(std::string_view text) { return {Kind::Text, false, {}, text}; }
  static Value OfAsciiText(std::string_view text) { return {Kind::Text, true, {}, text}; }
  static Value OfBytes(std::string_view bytes) { return {Kind::Bytes, false, {}, bytes}; }

  bool IsNull() const { return kind == Kind::Null; }
  bool IsText() const { return kind == Kind::Text; }
  bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
};

/// A value with its own copy of the data.
class OwnedValue {
 public:
  OwnedValue() = default;
  explicit OwnedValue(const Value& value) : FValue(value) { Append(value.data); }

  /// Good until this object changes or moves.
  Value Get() const {
    Value value = FValue;
    value.data = FData;
    return value;
  }

  /// Lengthens text or bytes in place.
  void Append(std::string_view more) {
    FValue.ascii = false;  // The added bytes have not been looked at.
    win::Reserve(FData, FData.size() + more.size());
    FData += more;
  }

 private:
  Value FValue;
  std::string FData;
};

}  // namespace embedded
