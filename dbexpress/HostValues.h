#pragma once

/// Values in the forms in which a host gives and takes them. Its buffers need not be aligned.

#include <cstring>
#include <string>

#include "platform/dbx/Codes.h"
#include "platform/rtl/DateTime.h"
#include "platform/windows/CodePage.h"

namespace kestrune {

template <class T>
T ReadHost(const void* buffer) {
  T value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

template <class T>
void WriteHost(void* buffer, const T& value) {
  std::memcpy(buffer, &value, sizeof value);
}

/// A zero-terminated text; none is an empty one.
std::string ReadHostText(const void* text);
/// Writes the text and a terminator, and answers the text's length.
dbx::SmallInt WriteHostText(void* buffer, win::AnsiView text);

/// In whole seconds, as all times of day in this form are.
dbx::Integer ToHostTime(vcl::TDateTime value);
dbx::Integer ToHostDate(vcl::TDateTime value);
dbx::TSQLTimeStamp ToHostTimeStamp(vcl::TDateTime value);

/// These raise for what is no date or time.
vcl::TDateTime FromHostTime(dbx::Integer msecs);
vcl::TDateTime FromHostDate(dbx::Integer day);
vcl::TDateTime FromHostTimeStamp(const dbx::TSQLTimeStamp& stamp);

}  // namespace kestrune
