#pragma once

/// Values and descriptions in a caller's descriptor. Nothing here reads or writes past an entry's length.

#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "embedded/values/DataType.h"
#include "embedded/values/Value.h"
#include "platform/esql/Codes.h"
#include "platform/esql/Records.h"
#include "platform/windows/CodePage.h"

namespace embedded {

class Variables;

/// The failure of `EntriesOf`, out of line.
[[noreturn]] void ThrowTooFewEntries(std::size_t entries, std::size_t count);

/// The first `count` entries of `descriptor`; throws unless that many are in use. In line, as each fetch and
/// execution asks for its entries.
inline std::span<esql::Tsqlvar> EntriesOf(esql::Tsqlda* descriptor, std::size_t count) {
  const std::span<esql::Tsqlvar> entries =
      descriptor ? descriptor->UsedEntries() : std::span<esql::Tsqlvar>();
  if (entries.size() < count) ThrowTooFewEntries(entries.size(), count);
  return entries.first(count);
}

/// The entry's value, which may point into the entry's data, a variable or `buffer`.
Value ReadEntry(const esql::Tsqlvar& entry, Variables& variables, std::string& buffer);

/// As `ReadEntry`. The commonest values, which every execution reads for each of its inputs, are read here
/// without a call: an integer, a double that is a number, and an ASCII text.
inline Value ReadInput(const esql::Tsqlvar& entry, Variables& variables, std::string& buffer) {
  const auto fits = [&](std::size_t size) {
    return entry.sqldata && std::cmp_greater_equal(entry.sqllen, size);
  };
  if (entry.GetIndicator() >= 0) {
    switch (entry.sqltype & esql::kTypeMask) {
      case esql::Type::Int:
        if (std::int32_t number; fits(sizeof number)) {
          std::memcpy(&number, entry.sqldata, sizeof number);
          return Value::OfInteger(number);
        }
        break;
      case esql::Type::Double:
        if (double number; fits(sizeof number)) {
          std::memcpy(&number, entry.sqldata, sizeof number);
          if (!std::isnan(number)) return Value::OfReal(number);  // `ReadEntry` refuses a NaN.
        }
        break;
      case esql::Type::String:
        if (fits(0)) {
          const char* const text = static_cast<const char*>(entry.sqldata);
          const std::string_view ascii(text, strnlen(text, entry.sqllen));
          if (win::IsAscii(ascii)) return Value::OfAsciiText(ascii);
        }
        break;
      default: break;
    }
  }
  return ReadEntry(entry, variables, buffer);
}

enum class Cutting { Never, LongValues };

/// Gives each entry the value of its column, in the entry's type.
void WriteRow(std::span<const esql::Tsqlvar> entries, std::span<const Value> row,
              std::span<const Column> columns, Cutting cutting);

/// As `WriteRow`, from a row as a result keeps it: `width` packed values, of which the first are those of
/// `columns`. Gives the end of the row. `buffer` is for a value that is converted, and may be used again.
const char* WritePackedRow(std::span<const esql::Tsqlvar> entries, const char* row, std::size_t width,
                           std::span<const Column> columns, Cutting cutting, std::string& buffer);

/// The bytes of a value, in the encoding of its column when that holds text.
std::string_view BytesOf(const Value& value, const DataType& type, std::string& buffer);

/// Gives a text or binary entry as many of `bytes` as it holds. False when that is not all of them.
bool WritePiece(const esql::Tsqlvar& entry, std::string_view bytes);

/// Sets `sqld`, and the type, length and name of as many entries as there are.
void Describe(esql::Tsqlda* descriptor, std::span<const Column> columns);

}  // namespace embedded
