#include "asa/TimeStamp.h"
#include "platform/rtl/Exception.h"
#include "tests/support/Testing.h"

namespace kestrune {
namespace {

using esql::Tsqldatetime;

std::vector<int> FieldsOf(const Tsqldatetime& t) {
  return {t.year, t.month, t.day_of_week, t.day_of_year, t.day, t.hour, t.minute, t.second, t.microsecond};
}

TEST(AsaTimeStamp, ReadsTheValidPartsOfARecord) {
  const std::pair<Tsqldatetime, const char*> cases[] = {
      {{2024, 1, 0, 0, 29, 18, 30, 5, 999'999}, "2024-02-29 18:30:05.999"},
      {{1899, 11, 0, 0, 29, 6, 0, 0, 0}, "1899-12-29 06:00:00"},
      {{2023, 1, 0, 0, 29, 18, 30, 0, 0}, "18:30:00"},
      {{2024, 12, 0, 0, 1, 18, 30, 0, 0}, "18:30:00"},
      {{2024, 0, 0, 0, 0, 18, 30, 0, 0}, "18:30:00"},
      {{2024, 0, 0, 0, 1, 24, 0, 0, 0}, "2024-01-01"},
      {{2024, 0, 0, 0, 1, 1, 0, 0, 1'000'000}, "2024-01-01"},
      {{}, "1899-12-30"},
  };
  for (const auto& [record, text] : cases)
    EXPECT_EQ(GetAsaTimeStamp(record), vcl::StrToDateTime(text)) << text;
}

TEST(AsaTimeStamp, WritesEveryField) {
  const std::tuple<bool, const char*, Tsqldatetime> cases[] = {
      {true, "2024-12-31 23:59:58.250", {2024, 11, 2, 365, 31, 23, 59, 58, 250'000}},
      {false, "2023-12-31", {2023, 11, 0, 364, 31, 0, 0, 0, 0}},
      {false, "10:30", {0, 0, 0, 0, 0, 10, 30, 0, 0}},
      {true, "10:30", {1899, 11, 6, 363, 30, 10, 30, 0, 0}},
  };
  Tsqldatetime record{};
  for (const auto& [forceDate, text, expected] : cases) {
    PutAsaTimeStamp(forceDate, vcl::StrToDateTime(text), record);
    EXPECT_EQ(FieldsOf(record), FieldsOf(expected)) << text;
  }
  const Tsqldatetime before = record;
  EXPECT_THROW(PutAsaTimeStamp(true, {1e9}, record), vcl::EConvertError);
  EXPECT_EQ(FieldsOf(record), FieldsOf(before));
}

}  // namespace
}  // namespace kestrune
