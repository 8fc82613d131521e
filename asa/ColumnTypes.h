#pragma once

/// How the library's types become field types, and how much of a value a descriptor entry holds.

#include "core/FieldDefs.h"
#include "platform/esql/Records.h"

namespace kestrune {

/// The longest text, in bytes, that a row or a host variable holds; a longer one is a memo.
inline constexpr int kMaxStringLength = 8192;
/// The longest byte string that one descriptor entry holds after its length word; a longer one is a blob.
inline constexpr int kMaxBinaryLength = esql::kMaxEntryLength - sizeof(std::uint16_t);

/// A byte string in a descriptor entry, a row and a host variable has its length word in front.
using vcl::CountedBytes;

/// The field type of a described column or output, and the form in which it is fetched. `longLength` is the
/// room that a memo or blob gets.
TVeluneFieldAttributes AttributesOf(const esql::Tsqlvar& entry, int longLength);

}  // namespace kestrune
