#pragma once

/// Values and descriptions in a caller's descriptor. Nothing here reads or writes past an entry's length.

#include <span>

#include "embedded/values/DataType.h"
#include "embedded/values/Value.h"
#include "platform/esql/Records.h"

namespace embedded {

class Variables;

/// The first `count` entries of `descriptor`; throws unless that many are in use.
std::span<esql::Tsqlvar> EntriesOf(esql::Tsqlda* descriptor, std::size_t count);

/// The entry's value, which may point into the entry's data, a variable or `buffer`.
Value ReadEntry(const esql::Tsqlvar& entry, Variables& variables, std::string& buffer);

enum class Cutting { Never, LongValues };

/// Gives each entry the value of its column, in the entry's type.
void WriteRow(std::span<const esql::Tsqlvar> entries, std::span<const Value> row,
              std::span<const Column> columns, Cutting cutting);

/// As `WriteRow`, from a row as a result keeps it: `width` packed values, of which the first are those of
/// `columns`. Gives the end of the row.
const char* WritePackedRow(std::span<const esql::Tsqlvar> entries, const char* row, std::size_t width,
                           std::span<const Column> columns, Cutting cutting);

/// The bytes of a value, in the encoding of its column when that holds text.
std::string_view BytesOf(const Value& value, const DataType& type, std::string& buffer);

/// Gives a text or binary entry as many of `bytes` as it holds. False when that is not all of them.
bool WritePiece(const esql::Tsqlvar& entry, std::string_view bytes);

/// Sets `sqld`, and the type, length and name of as many entries as there are.
void Describe(esql::Tsqlda* descriptor, std::span<const Column> columns);

}  // namespace embedded
