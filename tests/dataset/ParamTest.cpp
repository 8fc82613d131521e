/// Parameters, their list, and how they are found in SQL text.

#include "core/Errors.h"
#include "dataset/Params.h"
#include "dataset/SqlText.h"
#include "platform/db/Errors.h"
#include "platform/rtl/Strings.h"
#include "tests/support/Testing.h"

namespace kestrune {
namespace {

using vcl::Variant;

// 2^53 + 1 is the first whole number that a double cannot hold. A detour through double would turn
// 9007199254740993 into 9007199254740992 and fail the comparisons.
constexpr std::int64_t kBeyondDouble = (std::int64_t{1} << 53) + 1;

vcl::TBytes Bytes(std::initializer_list<int> values) {
  vcl::TBytes bytes;
  for (const int value : values) bytes.push_back(static_cast<std::byte>(value));
  return bytes;
}

vcl::TDateTime Evening() {
  return vcl::ComposeDateTime(vcl::EncodeDate(2011, 3, 15), vcl::EncodeTime(18, 30, 0, 0));
}

TEST(Param, AnUntypedOneTakesTheTypeOfItsValue) {
  // Null and bound are separate states. Assigning Null binds the parameter, while an empty Variant
  // leaves it unbound, yet both read back as Null. A 32-bit unsigned value becomes a float, as its
  // upper half does not fit vtInteger.
  const struct {
    Variant value;
    TVeluneParamDataType type;
    bool isNull, bound;
  } cases[] = {
      {std::uint16_t{7}, vtInteger, false, true},
      {std::uint32_t{7}, vtFloat, false, true},
      {kBeyondDouble, vtInt64, false, true},
      {vcl::Currency{5}, vtCurrency, false, true},
      {Evening(), vtDateTime, false, true},
      {"text", vtString, false, true},
      {true, vtBoolean, false, true},
      {Bytes({1, 0, 2}), vtBlob, false, true},
      {std::uint64_t{7}, vtInt64, false, true},
      {vcl::Null, vtUnknown, true, true},
      {Variant(), vtUnknown, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.GetType());
    TVeluneParam param;
    param.SetValue(c.value);
    EXPECT_EQ(param.GetDataType(), c.type);
    EXPECT_EQ(param.GetBound(), c.bound);
    EXPECT_EQ(param.GetValue(), c.isNull ? Variant(vcl::Null) : c.value);
    EXPECT_EQ(param.IsNull(), c.isNull);
    // No type fits the value: the parameter is cleared, and reads as 0.
    if (c.type == vtUnknown) {
      EXPECT_EQ(param.GetAsInteger(), 0);
      EXPECT_EQ(param.GetAsFloat(), 0);
      EXPECT_FALSE(param.GetAsBoolean());
    }
  }
}

TEST(Param, ATextIsConvertedToTheParametersType) {
  // Text that is no number becomes 0 without an error, as "12x" shows. For vtBinary a character
  // becomes one byte, so é is E9 and not its two UTF-8 bytes. The last column is the text read
  // back in the type's own form, such as seconds added to a time.
  const struct {
    TVeluneParamDataType type;
    const char* text;
    Variant value;
    const char* shown;
  } cases[] = {
      {vtUnknown, "12", "12", "12"},
      {vtInteger, "12", 12, "12"},
      {vtInteger, "12x", 0, "0"},
      {vtInt64, "9007199254740993", kBeyondDouble, "9007199254740993"},
      {vtCurrency, "1.5", 1.5, "1.5"},
      {vtBoolean, "true", true, "True"},
      {vtDateTime, "2011-03-15 18:30", Evening(), "2011-03-15 18:30:00"},
      {vtBinary, "é", Bytes({0xE9}), "é"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TVeluneParam param;
    // The type has to be set before the text, because an untyped parameter keeps the text as it
    // is, as in the first row.
    param.SetDataType(c.type);
    param.SetText(c.text);
    EXPECT_EQ(param.GetValue(), c.value);
    EXPECT_EQ(param.GetText(), c.shown);
  }
}

TEST(Param, AClearedOneIsNullAndKeepsItsType) {
  TVeluneParam param;
  // A new parameter is not null either: until something is assigned or cleared, both states are
  // false.
  EXPECT_FALSE(param.IsNull() || param.GetBound());
  // The time of day is dropped along with the type's choice of vtDate.
  param.SetAsDate(Evening());
  EXPECT_EQ(param.GetAsString(), "2011-03-15");
  param.Clear();
  EXPECT_TRUE(param.GetValue().IsNull());
  EXPECT_EQ(param.GetAsInteger(), 0);
  EXPECT_EQ(param.GetAsString(), "");
  // Clearing counts as giving a value, namely NULL, so the parameter stays bound.
  EXPECT_TRUE(param.GetBound());
  // The value carries a time, but the date type survived the clearing and still decides what is
  // shown.
  param.SetValue(Evening());
  EXPECT_EQ(param.GetAsString(), "2011-03-15");
}

TEST(Param, TheBinaryFormComesBackAsTheSameTypeAndValue) {
  // Numbers are stored with the low byte first, so -2 is FE FF FF FF. Text takes one byte a
  // character and a closing zero. A date is a count of days: the zero TDateTime, 1899-12-30, is
  // 693594 or 0A955A. A time is in milliseconds, so one second is 1000 or 03E8, and a boolean
  // takes two bytes.
  const struct {
    TVeluneParamDataType type;
    Variant value;
    vcl::TBytes data;
  } cases[] = {
      {vtString, "aé", Bytes({0x61, 0xE9, 0})},
      {vtInteger, -2, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {vtInt64, kBeyondDouble, Bytes({1, 0, 0, 0, 0, 0, 0x20, 0})},
      {vtCurrency, 2.0, Bytes({0, 0, 0, 0, 0, 0, 0, 0x40})},
      {vtDate, vcl::TDateTime{}, Bytes({0x5A, 0x95, 0x0A, 0})},
      {vtTime, vcl::EncodeTime(0, 0, 1, 0), Bytes({0xE8, 0x03, 0, 0})},
      {vtBoolean, true, Bytes({1, 0})},
      {vtBlob, Bytes({1, 2}), Bytes({1, 2})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    TVeluneParam written;
    written.SetDataType(c.type);
    written.SetValue(c.value);
    EXPECT_EQ(written.GetData(), c.data);
    TVeluneParam read;
    // The bytes do not say what they are, so the reader must know the type beforehand.
    read.SetDataType(c.type);
    read.SetData(c.data);
    EXPECT_TRUE(read.IsEqual(written));
  }
  EXPECT_RAISES(TVeluneParam("p").GetData(), vcl::EDatabaseError, "Field 'p' is of unknown type");
}

TEST(Param, TakesListsAndStreamsAndGivesTheBytesThatItHolds) {
  TVeluneParam param;
  vcl::TStrings lines;
  lines.Add("a");
  param.Assign(lines);
  EXPECT_EQ(param.GetDataType(), vtMemo);
  // The memo gives its text as UTF-16, two bytes for each character, including the line break
  // after the last line.
  EXPECT_EQ(param.GetAsBlob(), Bytes({'a', 0, '\r', 0, '\n', 0}));

  vcl::TMemoryStream stream(Bytes({1, 0, 2}));
  // Loading starts at the beginning whatever the position: the result holds all three bytes.
  stream.SetPosition(2);
  param.LoadFromStream(stream, vtBlob);
  EXPECT_EQ(param.GetValue(), Variant(Bytes({1, 0, 2})));
  // An empty blob is an empty array of bytes and not Null.
  param.SetAsBlob({});
  EXPECT_EQ(param.GetValue(), Variant(vcl::TBytes{}));
  param.SetAsInteger(258);
  // Setting an integer replaced the blob type. 258 is 0102 in hexadecimal, which gives 2, 1, 0, 0.
  EXPECT_EQ(param.GetAsBlob(), Bytes({2, 1, 0, 0}));
}

TEST(Params, TheFirstOfANameStandsForAllButEachQuestionMarkForItself) {
  TVeluneParams source;
  // The value is the count after creation: id gets 1, the first question mark 2, ID 3, the second
  // question mark 4 and Name 5.
  for (const char* name : {"id", "?", "ID", "?", "Name"})
    source.CreateParam(name).SetAsInteger(source.GetCount());
  // The third entry repeats a name, so asking for it yields the first one. The comparison ignores
  // case.
  EXPECT_EQ(&source.GetParam(2), &source.ParamByName("Id"));
  EXPECT_RAISES(source.ParamByAlias("other"), EVeluneException, "Host variable \"other\" not found");

  TVeluneParams params;
  for (const char* name : {"?", "?", "id", "name"}) params.CreateParam(name);
  params.AssignValues(source);
  std::vector<int> values;
  for (const TVeluneParam* param : params.GetDistinctParams()) values.push_back(param->GetAsInteger());
  // The question marks are paired in order and take 2 and 4, and id takes 1 from the first of its
  // name. Here case does matter: "name" finds no partner in "Name" and stays at 0.
  EXPECT_THAT(values, testing::ElementsAre(2, 4, 1, 0));
  EXPECT_FALSE(params.IsEqual(source));

  params.Assign(source);
  EXPECT_TRUE(params.IsEqual(source));
}

TEST(SqlText, MarkersAreFoundOutsideLiteralsAndComments) {
  // An unquoted name runs on to a blank, a line break, a comma, a semicolon or a closing
  // parenthesis, so operators and tabs become part of it. Two colons stand for one and mark no
  // parameter, which is the case where the SQL is rewritten; a null in the last column means that
  // the text stays as it was. An unclosed quote hides the rest.
  const struct {
    std::string sql;
    std::vector<std::string> names;
    const char* rewritten = nullptr;
  } cases[] = {
      {"x = :a and y in (:b,:c);", {"a", "b", "c"}},
      {":x :x\n:", {"x", "x", ""}},
      {":a+1 :b\tc :\"d e\" :'f'", {"a+1", "b\tc", "d e", "f"}},
      {"a::b ':c::d' :e", {"e"}, "a:b ':c::d' :e"},
      {"'5\" disk' = :a and \"it's\" = :b", {"a", "b"}},
      {"'it''s :no' = :a", {"a"}},
      {"-- it's :no\n:a /* \" :no a::b */ :b // ':no\n:c", {"a", "b", "c"}},
      {"'--' = :a and '/*' = :b", {"a", "b"}},
      {":a/* it's */ :b", {"a/*", "b"}},
      {":a 'open :no", {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    TVeluneParams params;
    // CreateParams changes the text in place, so it works on a copy.
    std::string sql = c.sql;
    CreateParams(&params, sql);
    std::vector<std::string> names(params.GetCount());
    for (int i = 0; i < params.GetCount(); ++i) names[i] = params.GetParam(i).GetAlias();
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(sql, c.rewritten ? c.rewritten : c.sql);
  }
}

TEST(SqlText, OnlyAPlainColumnOfTheOutermostOrderCountsAsSorted) {
  // The first column decides, so further columns do no harm. A parenthesis in a comment must not
  // upset the nesting, and an order inside a subquery is passed over.
  for (const char* order : {"order by a", "ORDER BY \"A\" asc, b desc", "order by /* ( */ a limit 5",
                            "where x in (select y from u order by b) order by a"})
    EXPECT_TRUE(IsSortedBy(std::string("select * from t ") + order, "a", false)) << order;
  // Anything but the bare column in the wanted direction counts as unsorted: an expression, a
  // collation, a literal, a qualifier, a function call, or an order that belongs to a subquery or
  // a union.
  for (const char* order : {"", "order by b, a", "order by a desc", "order by a + b", "order by a collate x",
                            "order by 'a'", "order by u.a", "order by a(b)", "-- order by a",
                            "join (select * from u order by a )", "union select * from u order by a"})
    EXPECT_FALSE(IsSortedBy(std::string("select * from t ") + order, "a", false)) << order;
  EXPECT_TRUE(IsSortedBy("select * from t order by a desc", "a", true));
}

}  // namespace
}  // namespace kestrune
