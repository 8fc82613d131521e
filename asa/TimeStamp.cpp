/*
 * Converts field by field between the two date-time forms, whose counting differs: the record's
 * month, weekday and day of the year start at 0, the platform's at 1.
 */
#include "asa/TimeStamp.h"

namespace kestrune {
namespace {

constexpr int kMicrosecondsPerMSec = 1000;

}  // namespace

vcl::TDateTime GetAsaTimeStamp(const esql::Tsqldatetime& record) {
  const auto date = vcl::TryEncodeDate(record.year, record.month + 1, record.day);
  // The division drops the rest: 123999 microseconds become 123 milliseconds.
  const auto time = vcl::TryEncodeTime(record.hour, record.minute, record.second,
                                       record.microsecond / kMicrosecondsPerMSec);
  return vcl::ComposeDateTime(date.value_or(vcl::TDateTime{}), time.value_or(vcl::TDateTime{}));
}

void PutAsaTimeStamp(bool forceDate, vcl::TDateTime value, esql::Tsqldatetime& record) {
  esql::Tsqldatetime result{};
  const vcl::TTimeParts time = vcl::DecodeTime(value);
  result.hour = time.Hour;
  result.minute = time.Minute;
  result.second = time.Second;
  result.microsecond = time.MSec * kMicrosecondsPerMSec;
  // Skipping this leaves the date fields at zero, which marks a pure time.
  if (forceDate || vcl::DateTimeToTimeStamp(value).Date != vcl::DateDelta) {
    const vcl::TDateParts date = vcl::DecodeDate(value);
    result.year = date.Year;
    result.month = date.Month - 1;
    result.day = date.Day;
    result.day_of_week = vcl::DayOfWeek(value) - 1;
    result.day_of_year = vcl::DayOfTheYear(value) - 1;
  }
  // Assigned last, since decoding the date may raise.
  record = result;
}

}  // namespace kestrune
