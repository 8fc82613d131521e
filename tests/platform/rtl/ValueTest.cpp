#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Variant.h"
#include "tests/support/Testing.h"

namespace vcl {
namespace {

TEST(Variant, EveryKindHasItsTypeCodeAndItsText) {
  const struct {
    Variant Value;
    int Code;
    const char* Text;
  } cases[] = {
      {{}, 0, ""},
      {Null, 1, nullptr},
      {std::int16_t{-2}, 2, "-2"},
      {3, 3, "3"},
      {0.1F, 4, "0.1"},
      {100000.0, 5, "100000"},
      {Currency{-500}, 6, "-0.05"},
      {Currency{INT64_MIN}, 6, "-922337203685477.5808"},
      {Currency{100'000}, 6, "10"},
      {TDateTime{2.75}, 7, "1900-01-01 18:00:00"},
      {TDateTime{1e9}, 7, nullptr},
      {OleString{"ä"}, 8, "ä"},
      {TVarError{}, 10, nullptr},
      {true, 11, "True"},
      {std::shared_ptr<IInterface>(), 13, nullptr},
      {std::int8_t{-16}, 16, "-16"},
      {std::uint8_t{17}, 17, "17"},
      {std::uint16_t{18}, 18, "18"},
      {19U, 19, "19"},
      {INT64_MIN, 20, "-9223372036854775808"},
      {UINT64_MAX, 21, "18446744073709551615"},
      {win::AnsiString("\x80"), 256, "€"},
      {"€", 258, "€"},
      {TVarArray{1, 2}, 8204, nullptr},
      {TBytes{std::byte{0xE4}}, 8209, "ä"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(c.Value.GetType(), c.Code);
    EXPECT_EQ(c.Value.IsString(), c.Code == 8 || c.Code == 256 || c.Code == 258);
    EXPECT_EQ(c.Value.IsOrdinal(),
              c.Code == 2 || c.Code == 3 || c.Code == 11 || (c.Code >= 16 && c.Code <= 21));
    if (c.Text)
      EXPECT_EQ(c.Value.ToString(), c.Text);
    else
      EXPECT_THROW(c.Value.ToString(), EVariantError);
  }
}

TEST(Variant, ConvertsToIntegersExactlyAndRoundsHalvesToEven) {
  const std::pair<Variant, std::int64_t> cases[] = {
      {{}, 0},
      {true, 1},
      {2.5, 2},
      {-3.5F, -4},
      {" +12 ", 12},
      {win::AnsiString("1.6"), 2},
      {"9007199254740993", 9007199254740993},
      {INT64_MAX, INT64_MAX},
      {Currency{25'000}, 2},
      {Currency{9'000'000'000'000'005'001}, 900'000'000'000'001},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(value.ToInt64(), expected);
}

TEST(Variant, ConvertsToNumbersBooleansAndDates) {
  EXPECT_EQ(Variant("-1.5e3").ToDouble(), -1500);
  EXPECT_EQ(Variant(Currency{12'500}).ToDouble(), 1.25);
  for (const Variant& value : TVarArray{"TRUE", " -1", 0.25, true}) EXPECT_TRUE(value.ToBoolean());
  for (const Variant& value : TVarArray{"false", "0", 0, {}}) EXPECT_FALSE(value.ToBoolean());
  for (const Variant& value : TVarArray{"1900-01-01 18:00", 2.75}) EXPECT_EQ(value.ToDateTime().Days, 2.75);
}

TEST(Variant, RaisesForAConversionThatHasNoAnswer) {
  for (const Variant& value : TVarArray{Null, "", "12x", "nan", TBytes(1), TVarArray{1, 2}}) {
    EXPECT_THROW(value.ToInt64(), EVariantError);
    EXPECT_THROW(value.ToDouble(), EVariantError);
    EXPECT_THROW(value.ToBoolean(), EVariantError);
    EXPECT_THROW(value.ToDateTime(), EVariantError);
  }
  for (const Variant& value :
       TVarArray{UINT64_MAX, 1e19, NAN, "9223372036854775808", "-9223372036854775809"}) {
    EXPECT_THROW(value.ToInt64(), EVariantError);
    EXPECT_THROW(value.ToDateTime(), EVariantError);
  }
  EXPECT_RAISES(Variant(2147483648U).ToInteger(), EVariantError, "'2147483648'");
}

// Run under the address sanitizer, this also finds a held value that is never freed, or freed twice.
TEST(Variant, KeepsItsValueThroughCopiesMovesAndAssignmentsBetweenKinds) {
  const std::string longText(40, 'x');  // Longer than a string holds without memory of its own.
  const TVarArray values{Variant(),      Null,     42,        0.5,
                         TDateTime{1.5}, longText, TBytes(3), TVarArray{1, longText}};
  for (const Variant& first : values) {
    for (const Variant& second : values) {
      SCOPED_TRACE(Format("from kind %d to kind %d",
                          {static_cast<int>(first.GetType()), static_cast<int>(second.GetType())}));
      Variant target = first;
      target = second;
      EXPECT_EQ(target, second);
      Variant moved = std::move(target);
      EXPECT_EQ(moved, second);
      target = first;  // Over a value that was moved from.
      EXPECT_EQ(target, first);
      moved = std::move(target);
      EXPECT_EQ(moved, first);
    }
  }
}

TEST(Bytes, CopiesAsMuchAsFitsAndNotAByteMore) {
  // Short copies go in two pieces that may overlap; every size on both sides of each piece's width is seen.
  TBytes source(48);
  for (std::size_t at = 0; at < source.size(); ++at) source[at] = std::byte(at + 1);
  for (std::size_t size = 0; size <= 40; ++size)
    for (const std::size_t room : {size, size + 3, size / 2}) {
      SCOPED_TRACE(Format("%d bytes into %d", {static_cast<int>(size), static_cast<int>(room)}));
      TBytes target(room + 2, std::byte{0xEE});
      const std::size_t copied = CopyBytes(ByteView(source).first(size), ByteSpan(target).subspan(1, room));
      ASSERT_EQ(copied, std::min(size, room));
      EXPECT_EQ(target.front(), std::byte{0xEE});
      for (std::size_t at = 0; at < copied; ++at) EXPECT_EQ(target[at + 1], source[at]) << at;
      for (std::size_t at = copied + 1; at < target.size(); ++at)
        EXPECT_EQ(target[at], std::byte{0xEE}) << at;
    }
}

TEST(DateTime, CountsDaysFrom1899AndTheTimeAwayFromZero) {
  const std::pair<double, const char*> cases[] = {
      {0, "1899-12-30"},
      {0.5, "12:00:00"},
      {-1.25, "1899-12-29 06:00:00"},
      {40617.75, "2011-03-15 18:00:00"},
      {36585, "2000-02-29"},
      {-693593, "0001-01-01"},
      {2958465, "9999-12-31"},
  };
  for (const auto& [days, text] : cases) {
    EXPECT_EQ(DateTimeToStr({days}), text);
    EXPECT_EQ(StrToDateTime(text).Days, days);
  }
  EXPECT_EQ(DateOf({-1.25}).Days, -1);
  EXPECT_EQ(TimeOf({-1.25}).Days, 0.25);
  EXPECT_EQ(TimeStampToMSecs(DateTimeToTimeStamp({-1.25})), 693593LL * MSecsPerDay + 6 * 3'600'000);
  EXPECT_EQ(DayOfWeek(EncodeDate(2011, 3, 13)), 1);
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);
  EXPECT_EQ(DayOfTheYear(StrToDateTime("1896-12-31 23:00")), 366);
}

TEST(DateTime, KeepsEveryMillisecondAndRoundsIntoTheNextDay) {
  for (const std::int32_t date : {1, DateDelta - 1, DateDelta, DateDelta + 1, 3'652'059})
    for (std::int32_t time = MSecsPerDay - 1; time >= 0; time -= 99'991) {
      const TTimeStamp stamp = DateTimeToTimeStamp(TimeStampToDateTime({time, date}));
      ASSERT_EQ(std::pair(stamp.Date, stamp.Time), std::pair(date, time));
    }
  EXPECT_EQ(DateTimeToStr({2.9999999999}), "1900-01-02");
  EXPECT_EQ(DateTimeToStr({-2.9999999999}), "1899-12-29");
  EXPECT_EQ(TimeToStr(StrToDateTime("1:02:03.5")), "01:02:03.500");
  EXPECT_EQ(TimeToStr(StrToDateTime("23:59:59.999999")), "23:59:59.999");
}

TEST(DateTime, RefusesWhatIsNoDate) {
  for (const char* text : {"", "12", "1900-02-29", "2011-13-01", "0000-01-01", "11-03-15", "2011-03-15 24:00",
                           "2011-03-15x", "12:60", "12:00:", "12:00:00.", "12:00 13:00"})
    EXPECT_THROW(StrToDateTime(text), EConvertError) << text;
  for (const double days : {-693594.0, 2958466.0, 1e300, std::nan("")})
    EXPECT_THROW(DecodeDate({days}), EConvertError);
  EXPECT_THROW(EncodeDate(2011, 257, 1), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
  EXPECT_THROW(TimeStampToDateTime({MSecsPerDay, DateDelta}), EConvertError);
}

}  // namespace
}  // namespace vcl
