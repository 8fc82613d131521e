#include "dbexpress/HostValues.h"

namespace kestrune {

std::string ReadHostText(const void* text) {
  return text ? win::FromAnsi(static_cast<const char*>(text)) : "";
}

dbx::SmallInt WriteHostText(void* buffer, win::AnsiView text) {
  auto* chars = static_cast<char*>(buffer);
  chars[text.copy(chars, text.size())] = '\0';
  return static_cast<dbx::SmallInt>(text.size());
}

dbx::Integer ToHostTime(vcl::TDateTime value) { return vcl::DateTimeToTimeStamp(value).Time / 1000 * 1000; }

dbx::Integer ToHostDate(vcl::TDateTime value) { return vcl::DateTimeToTimeStamp(value).Date; }

dbx::TSQLTimeStamp ToHostTimeStamp(vcl::TDateTime value) {
  const auto [year, month, day] = vcl::DecodeDate(value);
  const auto [hour, minute, second, msec] = vcl::DecodeTime(value);
  const auto word = [](int part) { return static_cast<dbx::Word>(part); };
  return {static_cast<dbx::SmallInt>(year),
          word(month),
          word(day),
          word(hour),
          word(minute),
          word(second),
          word(msec)};
}

vcl::TDateTime FromHostTime(dbx::Integer msecs) {
  return vcl::TimeStampToDateTime({.Time = msecs < 0 ? msecs : msecs / 1000 * 1000, .Date = vcl::DateDelta});
}

vcl::TDateTime FromHostDate(dbx::Integer day) { return vcl::TimeStampToDateTime({.Date = day}); }

vcl::TDateTime FromHostTimeStamp(const dbx::TSQLTimeStamp& stamp) {
  return vcl::ComposeDateTime(
      vcl::EncodeDate(stamp.Year, stamp.Month, stamp.Day),
      vcl::EncodeTime(stamp.Hour, stamp.Minute, stamp.Second, static_cast<int>(stamp.Fractions)));
}

}  // namespace kestrune
