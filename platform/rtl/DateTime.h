#pragma once

/// Dates of the years 1 to 9999, to the millisecond. Functions that are given or would give a value outside
/// them raise `EConvertError`.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vcl {

/// Days since 30 December 1899, with the time of day as the fraction. The fraction counts away from zero:
/// -1.25 is 29 December 1899, 06:00.
struct TDateTime {
  double Days = 0;

  bool operator==(const TDateTime&) const = default;
};

struct TTimeStamp {
  std::int32_t Time = 0;  ///< Milliseconds since midnight.
  std::int32_t Date = 0;  ///< 1 is 1 January of the year 1.
};

/// The `TTimeStamp::Date` of 30 December 1899.
inline constexpr std::int32_t DateDelta = 693594;
inline constexpr std::int32_t MSecsPerDay = 86'400'000;

struct TDateParts {
  int Year, Month, Day;
};
struct TTimeParts {
  int Hour, Minute, Second, MSec;
};

std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateParts DecodeDate(TDateTime value);
TTimeParts DecodeTime(TDateTime value);

/// The day of `date` at the time of day of `time`.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
/// The day at midnight.
TDateTime DateOf(TDateTime value);
/// The time of day on day 0.
TDateTime TimeOf(TDateTime value);

/// 1 is Sunday.
int DayOfWeek(TDateTime value);
/// 1 is 1 January.
int DayOfTheYear(TDateTime value);

TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(TTimeStamp stamp);
/// `Date` * `MSecsPerDay` + `Time`.
std::int64_t TimeStampToMSecs(TTimeStamp stamp);
/// Rounds to a whole millisecond.
TTimeStamp MSecsToTimeStamp(double msecs);

/// "2011-03-15".
std::string DateToStr(TDateTime value);
/// "18:30:00", with ".250" when there are milliseconds.
std::string TimeToStr(TDateTime value);
/// Date, blank and time; the date alone at midnight, and else the time alone on day 0.
std::string DateTimeToStr(TDateTime value);
/// Reads what the three functions above write; the seconds may be left out.
TDateTime StrToDateTime(std::string_view text);

}  // namespace vcl
