#pragma once

/// The texts that entry points take and give: ANSI outside, UTF-8 inside.

#include <cstdint>
#include <string>
#include <string_view>

#include "embedded/Error.h"
#include "platform/esql/EntryPoints.h"

namespace embedded {

/// A zero-terminated argument; none is empty.
std::string TextFrom(const char* argument);

/// A cursor's name, which is only ever compared; none is empty.
inline const char* NameFrom(const char* argument) { return argument ? argument : ""; }

/// Throws when there is none.
inline esql::StatementNumber NumberFrom(const esql::StatementNumber* argument) {
  if (!argument) throw Error(Code::UnknownStatement, "The call has no statement number");
  return *argument;
}

/// Writes as much of `text` as fits in `size` bytes with its terminator. False when that is not all.
bool CopyText(std::string_view text, void* buffer, std::int32_t size);

/// The first entry of a descriptor. Throws unless it has a data area of that type.
esql::Tsqlvar& FirstEntry(esql::Tsqlda* sqlda, std::int16_t type);

}  // namespace embedded
