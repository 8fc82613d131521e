/*
 * Converts texts between the caller's ANSI and the library's UTF-8, and checks the buffers and
 * descriptors that calls pass in.
 */
#include "embedded/calls/Arguments.h"

#include "embedded/Error.h"
#include "platform/windows/CodePage.h"

namespace embedded {

std::string TextFrom(const char* argument) { return argument ? win::FromAnsi(argument) : ""; }

bool CopyText(std::string_view text, void* buffer, std::int32_t size) {
  if (!buffer || size < 1) return false;
  const win::AnsiString ansi = win::ToAnsi(text);
  auto* characters = static_cast<char*>(buffer);
  // One byte is kept for the terminator: "abcdef" with size 4 writes "abc" and gives false.
  const std::size_t length = ansi.copy(characters, size - 1);
  characters[length] = '\0';
  return length == ansi.size();
}

esql::Tsqlvar& FirstEntry(esql::Tsqlda* sqlda, std::int16_t type) {
  if (sqlda && !sqlda->UsedEntries().empty()) {
    esql::Tsqlvar& entry = sqlda->UsedEntries().front();
    // Bits outside kTypeMask do not affect the match.
    if ((entry.sqltype & esql::kTypeMask) == type && entry.sqldata && entry.sqllen > 0) return entry;
  }
  throw Error(Code::BadDescriptor, "The descriptor needs an entry of type " + std::to_string(type));
}

}  // namespace embedded
