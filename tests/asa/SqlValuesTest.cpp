/// Column types, and values on their way to the server and back.

#include <cfloat>
#include <climits>
#include <limits>

#include "tests/asa/SqlFixture.h"

namespace kestrune {
namespace {

using test::Pattern;
using test::Repeated;
using testing::ElementsAre;
using testing::HasSubstr;
using vcl::Null;
using vcl::Variant;

using SqlValues = test::SqlFixture;

Variant At(const char* text) { return vcl::StrToDateTime(text); }

vcl::TBytes Bytes(std::initializer_list<int> values) {
  vcl::TBytes bytes;
  for (const int value : values) bytes.push_back(static_cast<std::byte>(value));
  return bytes;
}

TEST_F(SqlValues, ColumnsTakeTheirFieldTypeAndSize) {
  struct Case {
    const char* declared;
    TVeluneFieldTypes type;
    int fetchCode, size, displayLen;
  };
  const Case cases[] = {
      {"bit", vtBoolean, 624, 1, 5},
      {"tinyint", vtInteger, 496, 4, 10},
      {"smallint", vtInteger, 496, 4, 10},
      {"unsigned smallint", vtInteger, 496, 4, 10},
      {"unsigned int", vtInt64, 608, 8, 10},
      {"bigint", vtInt64, 608, 8, 10},
      {"unsigned bigint", vtInt64, 608, 8, 10},
      {"float", vtFloat, 480, 8, 10},
      {"decimal(10,4)", vtCurrency, 480, 8, 10},
      {"decimal(19,4)", vtCurrency, 480, 8, 10},
      {"decimal(20,4)", vtCurrency, 480, 8, 10},
      {"decimal(18,4)", vtFloat, 480, 8, 10},
      {"date", vtDate, 390, 14, 10},
      {"time", vtTime, 390, 14, 8},
      {"timestamp", vtDateTime, 390, 14, 19},
      {"char(8192)", vtString, 460, 8193, 8192},
      {"varchar(8193)", vtMemo, 460, 104, 0},
      {"long varchar", vtMemo, 460, 104, 0},
      {"nchar(10)", vtWideString, 628, 41, 10},
      {"nvarchar(2049)", vtWideMemo, 628, 104, 0},
      {"long nvarchar", vtWideMemo, 628, 104, 0},
      {"binary(32765)", vtBinary, 524, 32767, 32765},
      {"long binary", vtBlob, 460, 104, 0},
  };
  std::string columns = "price decimal(19,2) not null";
  for (const Case& c : cases) columns += vcl::Format(", c%d %s null", {&c - cases, c.declared});
  db.Run("create table t(" + columns + ")");
  sql.SetBlobSize(100);
  ASSERT_TRUE(sql.Describe("select * from t"));

  EXPECT_EQ(std::tuple(sql.GetFieldPrecision(0), sql.GetFieldDecimals(0), sql.GetFieldNulls(0)),
            std::tuple(19, 2, false));
  int recordSize = 8;
  for (const Case& c : cases) {
    const TVeluneFieldDef& def = *sql.GetField(static_cast<int>(&c - cases) + 1);
    EXPECT_EQ(std::tuple(def.GetDataType(), def.GetExtDataType(), def.GetSize(), def.GetDisplayLen(),
                         def.GetNulls()),
              std::tuple(c.type, c.fetchCode, c.size, c.displayLen, true))
        << c.declared;
    recordSize += c.size;
  }
  EXPECT_EQ(sql.GetRecordSize(), recordSize);
}

TEST_F(SqlValues, EveryTypeComesBackEqualByParameterByUpdateAndByInsert) {
  const std::pair<const char*, std::vector<Variant>> cases[] = {
      {"bit", {true, false}},
      {"smallint", {-32768, 32767}},
      {"integer", {INT_MIN, INT_MAX, 0}},
      {"unsigned int", {0LL, 4'294'967'295LL}},
      {"bigint", {LLONG_MIN, LLONG_MAX, (1LL << 53) + 1}},
      {"double", {DBL_MAX, -DBL_MIN, 0.1}},
      {"decimal(19,4)", {-1234.5678}},
      {"date", {At("0001-01-01"), At("9999-12-31"), At("2024-02-29")}},
      {"time", {At("00:00"), At("23:59:59.999")}},
      {"timestamp", {At("1899-12-29 06:00"), At("9999-12-31 23:59:59.999")}},
      {"varchar(8)", {"12345678", "", "café €", "it's  "}},
      {"varchar(8192)", {Repeated("x", 8192)}},
      {"nvarchar(4)", {"λόγο", "", "😀😀😀😀", "a"}},
      {"nvarchar(2048)", {Repeated("😀", 2048)}},
      {"binary(256)", {Pattern(256)}},
      {"varbinary(5)", {Bytes({1, 2}), Bytes({1, 2, 0}), Bytes({0}), Bytes({})}},
      {"varbinary(32767)", {Pattern(32765), Pattern(32766), Pattern(32767), Pattern(3)}},
      {"varchar(9000)", {Repeated("x", 8193), Repeated("é", 9000)}},
      {"long varchar", {Repeated("café ", 500'000), "", "short", Repeated("x", 32765)}},
      {"long nvarchar", {Repeated("λόγος😀", 200'000), "", "λ", Repeated("ascii", 2000)}},
      {"long binary", {Pattern(3'000'000), Pattern(0), Pattern(1), Pattern(32766), Pattern(65530)}},
  };
  sql.SetWantExceptions(true);
  for (const int blobSize : {0, 20}) {
    sql.SetBlobSize(blobSize);
    for (auto [declared, values] : cases) {
      sql.Unprepare();
      db.Run("drop table if exists t");
      db.Run(vcl::Format("create table t(id integer primary key, v %s null)", {declared}));
      db.Run("insert into t(id) values (1)");
      values.emplace_back(Null);

      for (const Variant& value : values) {
        if (blobSize > 0 && &value == &values.front() && std::string_view(declared).starts_with("long"))
          continue;  // Megabytes take the same road whatever the row holds of them.
        SCOPED_TRACE(vcl::Format("%s, value %d, BlobSize %d", {declared, &value - values.data(), blobSize}));
        sql.Execute("delete from t where id > 1");
        ASSERT_TRUE(sql.Execute("insert into t values (?, ?)", {2, value}));
        ASSERT_TRUE(sql.OpenWrite("select * from t order by id"));
        sql.SetFieldValue("v", value);
        ASSERT_TRUE(sql.Modify());
        EXPECT_TRUE(Field("v") == value) << "after the update";
        sql.SetFieldValue("id", 3);
        sql.SetFieldValue("v", value);
        ASSERT_TRUE(sql.Append());

        ASSERT_TRUE(sql.OpenRead("select * from t order by id"));
        EXPECT_EQ(sql.GetRowCount(), 3);
        do {
          EXPECT_TRUE(Field("v") == value) << "in row " << sql.GetRowPos();
        } while (sql.Next());
      }
    }
  }
}

TEST_F(SqlValues, AnUnsignedIntegerOutsideItsRangeIsRefusedAndNothingIsWritten) {
  db.Run("create table t(id integer primary key, u unsigned int)");
  db.Run("insert into t values (1, 4294967295)");
  ASSERT_TRUE(sql.OpenWrite("select * from t"));
  EXPECT_EQ(Field("u"), Variant(4'294'967'295LL));

  for (const Variant& value : {Variant(-1), Variant(4'294'967'296LL), Variant(5e9)}) {
    SCOPED_TRACE(value.ToString());
    EXPECT_FALSE(sql.Execute("insert into t values (2, ?)", {value}));
    EXPECT_THAT(sql.GetLastError(), testing::HasSubstr("unsigned int"));
    ASSERT_TRUE(sql.OpenWrite("select * from t"));
    sql.SetFieldValue("u", value);
    EXPECT_FALSE(sql.Modify());
    EXPECT_THAT(sql.GetLastError(), testing::HasSubstr("unsigned int"));
    sql.SetFieldValue("id", 3);
    EXPECT_FALSE(sql.Append());
  }
  EXPECT_EQ(db.Value("select group_concat(id || ':' || u) from t"), Variant("1:4294967295"));
}

TEST_F(SqlValues, AnUnsigned64BitValueTravelsAsA64BitIntegerWhileItFits) {
  db.Run("create table t(i integer, b bigint, d double, s varchar(20))");
  const Variant seven = std::uint64_t{7};
  ASSERT_TRUE(sql.Execute("insert into t values (?, ?, ?, ?)", {seven, seven, seven, seven}));
  EXPECT_EQ(sql.GetVariablesExecIn().GetItem(0)->GetDataType(), vtInt64);
  const Variant most = std::uint64_t{LLONG_MAX};
  ASSERT_TRUE(sql.Execute("insert into t(b, s) values (?, ?)", {most, most}));
  EXPECT_EQ(db.Value("select group_concat(i || b || d || s) from t"), Variant("777.07"));
  EXPECT_EQ(db.Value("select group_concat(b || '=' || s) from t where i is null"),
            Variant("9223372036854775807=9223372036854775807"));
}

TEST_F(SqlValues, AParameterThatNoHostVariableHoldsIsMisuseAndRunsNothing) {
  db.Run("create table t(v timestamp, b bigint)");
  const struct {
    Variant value;
    const char* message;
  } cases[] = {
      {std::uint64_t{LLONG_MAX} + 1, "9223372036854775808 does not fit a signed 64-bit integer"},
      {vcl::TDateTime{std::numeric_limits<double>::quiet_NaN()}, "the years 1 to 9999"},
      {vcl::TDateTime{3e6}, "the years 1 to 9999"},
      {vcl::TDateTime{-700'000}, "the years 1 to 9999"},
      // The library would read a text in the row only up to its zero character.
      {std::string("ab\0cd", 5), "A text parameter must not contain a zero character"},
      {std::string("\xCF\x80\0", 3), "A text parameter must not contain a zero character"},
  };
  ASSERT_FALSE(sql.GetWantExceptions());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      sql.Execute("insert into t values (?, 1)", {c.value});
      ADD_FAILURE() << "no error";
    } catch (const EVeluneException& error) {
      EXPECT_EQ(error.GetErrorCode(), 0);
      EXPECT_THAT(error.what(), testing::HasSubstr(c.message));
    }
    EXPECT_EQ(sql.GetLastErrorCode(), 0);
  }
  EXPECT_EQ(db.Value("select count(*) from t"), Variant(0));

  // A statement executed again keeps its host variables when the value fits them, and the check holds there
  // too.
  db.Run("create table s(v varchar(20))");
  sql.Execute("insert into s values (?)", {"abc"});
  EXPECT_RAISES(sql.Execute("insert into s values (?)", {std::string("ab\0cd", 5)}), EVeluneException,
                "A text parameter must not contain a zero character");
  EXPECT_EQ(db.Value("select count(*) from s"), Variant(1));

  db.Run("insert into t values ('2024-02-29 18:30', 1)");
  ASSERT_TRUE(sql.OpenWrite("select * from t"));
  EXPECT_RAISES(sql.SetFieldValue("v", cases[2].value), EVeluneException, "the years 1 to 9999");
  EXPECT_FALSE(sql.IsDirty());
}

TEST_F(SqlValues, AValueIsCutToItsColumnAndLeavesNothingOfTheOneBefore) {
  db.Run("create table t(s char(3), w nchar(1), b binary(3))");
  db.Run("insert into t values ('a', 'a', x'01')");
  ASSERT_TRUE(sql.OpenWrite("select * from t"));
  EXPECT_EQ(Field("b"), Variant(Bytes({1})));

  sql.SetFieldValue("s", "abcdef");
  sql.SetFieldValue("w", "€€");
  sql.SetFieldValue("b", Pattern(5));
  EXPECT_THAT((std::vector{Field("s"), Field("w"), Field("b")}), ElementsAre("abc", "€", Pattern(3)));

  sql.SetFieldValue("s", "a");
  sql.SetFieldValue("w", "a");
  sql.SetFieldValue("b", vcl::TBytes{std::byte{1}});
  sql.SetFieldValue("b", "no bytes");
  EXPECT_FALSE(sql.IsDirty());
}

TEST_F(SqlValues, BytesKeepTheirLengthSoThatAValueReadFindsItsRow) {
  db.Run("create table t(id integer, v varbinary(5))");
  db.Run("insert into t values (1, x'0102'), (2, x'010200'), (3, x'0102000000')");
  const vcl::TBytes stored[] = {Bytes({1, 2}), Bytes({1, 2, 0}), Bytes({1, 2, 0, 0, 0})};
  for (int id = 1; id <= 3; ++id) {
    ASSERT_TRUE(sql.OpenRead("select v from t where id = ?", {id}));
    const Variant value = Field("v");
    EXPECT_EQ(value, Variant(stored[id - 1]));
    ASSERT_TRUE(sql.OpenRead("select id from t where v = ?", {value}));
    EXPECT_EQ(Field("id"), Variant(id));
    EXPECT_FALSE(sql.Next());
  }
}

TEST_F(SqlValues, TextThatWouldTurnIntoQuestionMarksIsRefused) {
  db.Run("create table texts(short varchar(9), memo long varchar, wide nvarchar(9))");
  for (const char* values : {"('Ω')", "('-- Ω')", "(/* ' */ Ω)"})
    EXPECT_RAISES(sql.Execute(std::string("insert into texts(wide) values ") + values), EVeluneException,
                  "pass such text as a parameter");
  ASSERT_TRUE(sql.Execute("insert into texts(wide) /* Ω's */ values ('€?') -- Ω"));
  EXPECT_EQ(db.Value("select group_concat(wide) from texts").ToString(), "€?");

  ASSERT_TRUE(sql.OpenWrite("select * from texts"));
  for (const char* column : {"short", "memo"})
    EXPECT_RAISES(sql.SetFieldValue(column, "Ω"), EVeluneException, column);
  EXPECT_FALSE(sql.IsDirty());
}

TEST_F(SqlValues, ValuesGoToTheInputsInOrderAndStayBoundWhileTheirTypesStay) {
  db.Run("create table t(a varchar(20), b integer, c integer)");
  ASSERT_TRUE(sql.PrepareExecute("insert into t values (:first, :second, :third)"));
  ASSERT_TRUE(sql.ExecutePrepared({"a longer text", 1, Null}));
  EXPECT_EQ(sql.GetOutVar("SECOND"), Variant(1));

  spy.Clear();
  ASSERT_TRUE(sql.ExecutePrepared({"short", 2, Null}));
  EXPECT_THAT(spy.Names(), ElementsAre("dbpp_execute_into", "dbpp_commit"));
  ASSERT_TRUE(sql.ExecutePrepared({Null, 3, 4}));
  EXPECT_EQ(db.Value("select group_concat(coalesce(a, '-') || b || coalesce(c, '-'), '|') from t"),
            Variant("a longer text1-|short2-|-34"));
}

TEST_F(SqlValues, AValueTooFewOrTooManyFailsTheStatementAndChangesNothing) {
  db.Run("create table t(a integer not null, b integer)");
  db.Run("create procedure twice(in i integer) begin insert into t values (i, i); end");
  // The caller gives no value for an output-only argument, and counts none.
  db.Run(
      "create procedure framed(out a integer, in i integer, out b integer) begin insert into t values (i, "
      "i); end");
  struct Case {
    const char* text;
    vcl::TVarArray values;
    int placeholders;
  };
  const Case cases[] = {
      {"insert into t values (?, ?)", {1}, 2},
      {"insert into t(a) values (?)", {1, 2, 3}, 1},
      {"call twice(?)", {}, 1},
      {"call framed(?, ?, ?)", {1, 2}, 1},
      {"call framed(?, ?, ?)", {}, 1},
  };
  for (const auto& [text, values, placeholders] : cases) {
    EXPECT_FALSE(sql.Execute(text, values)) << text;
    EXPECT_LT(sql.GetLastErrorCode(), 0) << text;
    EXPECT_THAT(sql.GetLastError(), HasSubstr(vcl::Format(": %d, values given: %d",
                                                          {placeholders, static_cast<int>(values.size())})))
        << text;
  }
  EXPECT_FALSE(sql.OpenRead("select ? from t", {1, 2}));
  EXPECT_THAT(sql.GetLastError(), HasSubstr(": 1, values given: 2"));
  EXPECT_EQ(db.Value("select count(*) from t"), Variant(0));
}

TEST_F(SqlValues, LongColumnNamesArriveWholeAndStayApart) {
  // With the "x", as long as a name can be.
  const std::string name = Repeated("n", 127);
  const std::string query =
      vcl::Format("select a as %s, b as %s, 3 as %sx, 4 as id from t", {name, name, name});
  db.Run("create table t(a long varchar, b long varchar)");
  db.Run("insert into t values ('one', 'two')");

  for (const TAsaCursorType type : {actDefault, actUnique}) {
    sql.SetCursorType(type);
    ASSERT_TRUE(sql.OpenRead(query));
    EXPECT_THAT((std::vector{Field(name), Field(name + "_1"), Field(name + "x"), Field("id")}),
                ElementsAre("one", "two", 3, 4));
  }
  EXPECT_THAT(spy.Calls("dbpp_describe_names"),
              ElementsAre(testing::MatchesRegex(R"(.*\(nil, ZEL, #[0-9]+, nil, sqlda, 5, 1\))"),
                          testing::MatchesRegex(R"(.*\(nil, nil, nil, ZEL-[0-9]+, sqlda, 5, 1\))")));

  for (const char* failing : {"dbpp_describe_names", "fill_sqlda"}) {
    spy.Fail(failing);
    ASSERT_TRUE(sql.PrepareOpen(query));
    EXPECT_EQ(sql.GetFieldName(0), name.substr(0, 30)) << failing;
  }
}

TEST_F(SqlValues, OemTextIsConvertedBothWaysAndReadingChangesNothing) {
  db.Run("create table t(s varchar(10), m long varchar, w nvarchar(10))");
  db.Run("insert into t values ('', '', 'é')");
  session->SetOEMConvert(true);
  sql.SetBlobSize(10);
  ASSERT_TRUE(sql.OpenWrite("select s, m, w as \"größe\" from t"));
  sql.SetFieldValue("s", "é");
  sql.SetFieldValue("m", "é");
  ASSERT_TRUE(sql.Modify());
  // The database takes the OEM byte of "é" for an ANSI one.
  EXPECT_EQ(db.Value("select s || m from t"), Variant("‚‚"));

  ASSERT_TRUE(sql.Curr());
  for (int read = 0; read < 2; ++read)
    EXPECT_THAT((std::vector{Field("s"), Field("m"), Field("größe")}), testing::Each("é"));
  EXPECT_FALSE(sql.IsDirty());
}

TEST_F(SqlValues, TrailingBlanksGoFromEveryRowWhenTheSessionAsks) {
  db.Run("create table t(s varchar(4), w nvarchar(4))");
  db.Run("insert into t values (?, ?), (?, ?)", {"ab  ", "λ ", "   ", " λ"});
  ASSERT_TRUE(sql.OpenRead("select * from t"));
  EXPECT_EQ(Field(0), Variant("ab  "));

  session->SetTrimBlanks(true);
  ASSERT_TRUE(sql.OpenRead("select * from t"));
  EXPECT_THAT((std::vector{Field(0), Field(1)}), ElementsAre("ab", "λ"));
  ASSERT_TRUE(sql.Next());
  EXPECT_THAT((std::vector{Field(0), Field(1)}), ElementsAre("", " λ"));
}

class SqlValuesWithoutUnicode : public test::SqlFixture {
 protected:
  SqlValuesWithoutUnicode() : SqlFixture(9) {}
};

TEST_F(SqlValuesWithoutUnicode, WideTextTravelsAsAnsiTextOfItsOwnLength) {
  db.Run("create table t(s varchar(10), m long binary)");
  ASSERT_TRUE(sql.Execute("insert into t values (?, ?)", {"café", Repeated("é", 5000)}));
  const TVeluneVariableDefs& inputs = sql.GetVariablesExecIn();
  EXPECT_EQ(std::pair(inputs.GetItem(0)->GetDataType(), inputs.GetItem(0)->GetExtDataType()),
            std::pair(vtString, 460));
  EXPECT_EQ(inputs.GetItem(1)->GetDataType(), vtMemo);
  EXPECT_EQ(db.Value("select s from t"), Variant("café"));
  EXPECT_TRUE(db.Value("select m from t") == Variant(vcl::TBytes(5000, std::byte{0xE9})));

  // Its host variable is the one that an ASCII text had, and it is converted all the same.
  ASSERT_TRUE(sql.PrepareExecute("insert into t(s) values (?)"));
  ASSERT_TRUE(sql.ExecutePrepared({"plain"}));
  ASSERT_TRUE(sql.ExecutePrepared({"déjà"}));
  EXPECT_EQ(db.Value("select group_concat(s, '|') from t"), Variant("café|plain|déjà"));
}

}  // namespace
}  // namespace kestrune
