#include "platform/rtl/DateTime.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"

namespace vcl {
namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days kDayZero = chrono::year(1899) / 12 / 30;
/// The `TTimeStamp::Date` of 31 December 9999.
constexpr std::int32_t kLastDate = 3'652'059;

[[noreturn]] void RaiseOutOfRange() { throw EConvertError("The date or time is out of range"); }

bool InRange(int value, int first, int last) { return value >= first && value <= last; }

TTimeStamp Checked(TTimeStamp stamp) {
  if (!InRange(stamp.Date, 1, kLastDate) || !InRange(stamp.Time, 0, MSecsPerDay - 1)) RaiseOutOfRange();
  return stamp;
}

/// Reads the parts of a date and a time from the front of a text.
class TDateScanner {
 public:
  explicit TDateScanner(std::string_view text) : FRest(text) {}

  std::optional<TDateTime> DateAndTime() {
    const bool hasDate = FRest.find('-') != std::string_view::npos;
    const std::optional<TDateTime> date = hasDate ? Date() : TDateTime();
    const std::optional<TDateTime> time = !hasDate || Skip(' ') || Skip('T') ? Time() : TDateTime();
    if (!date || !time || !FRest.empty()) return std::nullopt;
    return ComposeDateTime(*date, *time);
  }

 private:
  static constexpr int kInvalid = -1;

  std::optional<TDateTime> Date() {
    const int year = Number(4, 4);
    const int month = Skip('-') ? Number(1, 2) : kInvalid;
    const int day = Skip('-') ? Number(1, 2) : kInvalid;
    return TryEncodeDate(year, month, day);
  }

  std::optional<TDateTime> Time() {
    const int hour = Number(1, 2);
    const int minute = Skip(':') ? Number(1, 2) : kInvalid;
    if (!Skip(':')) return TryEncodeTime(hour, minute, 0, 0);
    const int second = Number(1, 2);
    return TryEncodeTime(hour, minute, second, Skip('.') ? Milliseconds() : 0);
  }

  /// Digits beyond the third are dropped.
  int Milliseconds() {
    if (!AtDigit()) return kInvalid;
    int msec = 0;
    for (int weight = 100; AtDigit(); weight /= 10) msec += weight * Number(1, 1);
    return msec;
  }

  int Number(int minDigits, int maxDigits) {
    int number = 0;
    int digits = 0;
    for (; digits < maxDigits && AtDigit(); ++digits, FRest.remove_prefix(1))
      number = number * 10 + (FRest.front() - '0');
    return digits < minDigits ? kInvalid : number;
  }

  bool AtDigit() const { return !FRest.empty() && InRange(FRest.front(), '0', '9'); }

  bool Skip(char c) {
    if (!FRest.starts_with(c)) return false;
    FRest.remove_prefix(1);
    return true;
  }

  std::string_view FRest;
};

}  // namespace

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
  if (!InRange(year, 1, 9999) || !InRange(month, 1, 12) || !InRange(day, 1, 31)) return std::nullopt;
  const chrono::year_month_day date = chrono::year(year) / month / day;
  if (!date.ok()) return std::nullopt;
  return TDateTime{static_cast<double>((chrono::sys_days(date) - kDayZero).count())};
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int msec) {
  if (!InRange(hour, 0, 23) || !InRange(minute, 0, 59) || !InRange(second, 0, 59) || !InRange(msec, 0, 999))
    return std::nullopt;
  return TimeStampToDateTime({((hour * 60 + minute) * 60 + second) * 1000 + msec, DateDelta});
}

TDateTime EncodeDate(int year, int month, int day) {
  if (const auto date = TryEncodeDate(year, month, day)) return *date;
  throw EConvertError(Format("%d-%d-%d is not a valid date", {year, month, day}));
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (const auto time = TryEncodeTime(hour, minute, second, msec)) return *time;
  throw EConvertError(Format("%d:%d:%d.%d is not a valid time", {hour, minute, second, msec}));
}

TDateParts DecodeDate(TDateTime value) {
  const chrono::year_month_day date = kDayZero + chrono::days(DateTimeToTimeStamp(value).Date - DateDelta);
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

TTimeParts DecodeTime(TDateTime value) {
  const int time = DateTimeToTimeStamp(value).Time;
  return {time / 3'600'000, time / 60'000 % 60, time / 1000 % 60, time % 1000};
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  return TimeStampToDateTime({DateTimeToTimeStamp(time).Time, DateTimeToTimeStamp(date).Date});
}

TDateTime DateOf(TDateTime value) { return ComposeDateTime(value, {}); }

TDateTime TimeOf(TDateTime value) { return ComposeDateTime({}, value); }

int DayOfWeek(TDateTime value) { return DateTimeToTimeStamp(value).Date % 7 + 1; }

int DayOfTheYear(TDateTime value) {
  return static_cast<int>(DateOf(value).Days - EncodeDate(DecodeDate(value).Year, 1, 1).Days) + 1;
}

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  const double days = std::trunc(value.Days);
  return MSecsToTimeStamp((days + DateDelta) * MSecsPerDay +
                          std::round(std::abs(value.Days - days) * MSecsPerDay));
}

TDateTime TimeStampToDateTime(TTimeStamp stamp) {
  const double days = Checked(stamp).Date - DateDelta;
  return {days + std::copysign(static_cast<double>(stamp.Time) / MSecsPerDay, days)};
}

std::int64_t TimeStampToMSecs(TTimeStamp stamp) {
  return std::int64_t{stamp.Date} * MSecsPerDay + stamp.Time;
}

TTimeStamp MSecsToTimeStamp(double msecs) {
  if (!(std::abs(msecs) < (kLastDate + 1.0) * MSecsPerDay)) RaiseOutOfRange();
  const std::int64_t whole = std::llround(msecs);
  return Checked(
      {static_cast<std::int32_t>(whole % MSecsPerDay), static_cast<std::int32_t>(whole / MSecsPerDay)});
}

std::string DateToStr(TDateTime value) {
  const TDateParts date = DecodeDate(value);
  std::array<char, 40> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", date.Year, date.Month, date.Day);
  return text.data();
}

std::string TimeToStr(TDateTime value) {
  const TTimeParts time = DecodeTime(value);
  std::array<char, 48> text{};
  std::snprintf(text.data(), text.size(), "%02d:%02d:%02d.%03d", time.Hour, time.Minute, time.Second,
                time.MSec);
  const std::string_view whole = text.data();
  return std::string(time.MSec == 0 ? whole.substr(0, whole.find('.')) : whole);
}

std::string DateTimeToStr(TDateTime value) {
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  if (stamp.Time == 0) return DateToStr(value);
  return stamp.Date == DateDelta ? TimeToStr(value) : DateToStr(value) + ' ' + TimeToStr(value);
}

TDateTime StrToDateTime(std::string_view text) {
  if (const auto value = TDateScanner(Trim(text)).DateAndTime()) return *value;
  throw EConvertError(Format("'%s' is not a valid date and time", {text}));
}

}  // namespace vcl
