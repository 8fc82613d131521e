#include <cmath>

#include "tests/embedded/Statement.h"

namespace test {
namespace {

using ::testing::ElementsAre;

constexpr esql::Tsqldatetime kLeapDay{
    .year = 2024, .month = 1, .day = 29, .hour = 23, .minute = 59, .second = 58, .microsecond = 1200};

class Values : public SqlTest {
 protected:
  void GivenColumn(const std::string& type) {
    Given({"drop table if exists t", "create table t(v " + type + ")"});
  }

  /// Fills a server variable in pieces, as callers do.
  void Send(const std::string& name, const std::string& bytes) {
    constexpr std::size_t kPiece = 32765;
    ASSERT_EQ(client.Execute("create variable " + name + " long binary"), 0);
    ASSERT_EQ(client.Execute("set " + name + "=''"), 0);
    const std::string append = "set " + name + "=" + name + " || :blob_host";
    for (std::size_t at = 0; at < bytes.size(); at += kPiece)
      ASSERT_EQ(Execute(append, {Host::Bytes(bytes.substr(at, kPiece))}), 0);
  }
};

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  while (times-- > 0) text += piece;
  return text;
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const char byte : bytes)
    for (const int half : {static_cast<std::uint8_t>(byte) >> 4, byte & 0xF}) hex += "0123456789ABCDEF"[half];
  return hex;
}

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST_F(Values, EveryTypeIsDescribedAndComesBack) {
  const struct {
    const char* type;
    const char* described;
    Host value;
    std::string text;
  } cases[] = {
      {"bit", "624 1", Host(esql::Type::Bit, "\1"), "1"},
      {"tinyint", "604 1", 255, "255"},
      {"smallint", "500 2", -32768, "-32768"},
      {"unsigned smallint", "616 2", 65535, "65535"},
      {"int", "496 4", INT32_MIN, "-2147483648"},
      {"UNSIGNED  INT", "612 4", 4294967295.0, "4294967295"},
      {"bigint", "608 8", INT64_MIN, "-9223372036854775808"},
      {"unsigned bigint", "620 8", "9223372036854775807", "9223372036854775807"},
      {"numeric (5, 2)", "484 517", 0.1 + 0.2, "0.3"},
      {"money", "484 1043", 922337203685.4775, "922337203685.4775"},
      {"float", "482 4", 0.1, "0.1"},
      {"double", "480 8", -1.7976931348623157e308, "-1.7976931348623157e+308"},
      {"date", "384 4", kLeapDay, "2024-2-29 0:0:0.0"},
      {"time", "388 8", kLeapDay, "0-1-0 23:59:58.1200"},
      {"timestamp", "392 8", kLeapDay, "2024-2-29 23:59:58.1200"},
      {"datetime", "392 8", "0001-01-01T00:00:00.5", "1-1-1 0:0:0.500000"},
      {"char(3)", "452 3", "\x80\xE9 ", "\x80\xE9 "},
      {"varchar(2)", "448 2", Host::Unicode("é€"), "\xE9\x80"},
      {"varchar(3)", "448 3", "007", "007"},
      {"varchar(3)", "448 3", "", ""},
      {"long varchar", "456 32767", 1.5, "1.5"},
      {"nchar(2)", "632 8", Host::Unicode("😀😀"), "😀😀"},
      {"nvarchar(1)", "636 4", "\xE9", "é"},
      {"long nvarchar", "640 32767", Host::Unicode("αβ"), "αβ"},
      {"binary(256)", "524 256", Host::Bytes(AllBytes()), AllBytes()},
      {"varbinary(3)", "524 3", "123", "123"},
      {"long binary", "528 32767", Host::Bytes(""), ""},
  };
  for (const auto& [type, described, value, text] : cases) {
    SCOPED_TRACE(type);
    GivenColumn(type);
    EXPECT_EQ(Execute("insert into t values (?), (?)", {value, nullptr}), 0);
    Statement query(client, "select v from t");
    EXPECT_THAT(query.Describe(), ElementsAre(std::string("v ") + described + "?"));
    query.Open();
    EXPECT_EQ(query.Rest(), text + ";NULL");
    EXPECT_EQ(query.Insert({value}), text);
  }
}

// A text is fetched a word at a time while it is ASCII, so each length is tried with a letter of another code
// page in each of its words, and in none.
TEST_F(Values, ATextOfAnyLengthComesBackInTheColumnsEncodingWhereverItsAccentedLetterStands) {
  Given({"create table t(id int primary key, v varchar(60))"});
  Statement insert(client, "insert into t values (?, ?)");
  std::string expected;
  int id = 0;
  for (int length = 1; length <= 40; ++length)
    for (int accent = -1; accent < length; accent += accent < 0 ? 1 : 3) {
      std::string utf8;
      std::string ansi;
      for (int i = 0; i < length; ++i) {
        const char letter = static_cast<char>('a' + i % 26);
        utf8 += i == accent ? "é" : std::string(1, letter);
        ansi += i == accent ? '\xE9' : letter;
      }
      ASSERT_EQ(insert.Execute({++id, Host::Unicode(utf8)}), "");
      expected.append(expected.empty() ? "" : ";").append(ansi);
    }
  Statement query(client, "select v from t order by id");
  query.Open();
  EXPECT_EQ(query.Rest(), expected);
}

// A text host variable is read a word at a time up to its first zero byte, so each length is tried with its
// zero and a letter of another code page in each of its words, before and after the zero, and with none.
TEST_F(Values, ATextHostVariableEndsAtItsFirstZeroWhereverItAndAnAccentedLetterStand) {
  for (int size = 1; size <= 20; ++size)
    for (int zero = 0; zero <= size; ++zero)
      for (int accent = -1; accent < size; ++accent) {
        // The stored bytes in hexadecimal, as a zero byte would not show in a fetched text.
        std::string area;
        std::string expected;
        for (int i = 0; i < size; ++i) {
          const char letter = static_cast<char>('a' + i % 26);
          area += i == zero ? '\0' : i == accent ? '\xE9' : letter;
          if (i < zero) expected += i == accent ? "\xC3\xA9" : std::string(1, letter);  // As UTF-8.
        }
        ASSERT_EQ(Select("select hex(?)", {Host(esql::Type::String, area)}), Hex(expected))
            << "size " << size << ", zero at " << zero << ", accent at " << accent;
      }
}

// A cursor writes the rows it fetches from where its result keeps them, and a single select through the
// conversions of any value; each pairing of a value with a host variable must come out of both alike, with
// the same error where there is one.
TEST_F(Values, ACursorGivesEachValueInEachHostTypeAsASingleSelectDoes) {
  const std::string values[] = {
      "7",          "-7",    "-40000",
      "2147483648", "1.5",   "1e300",
      "''",         "'abc'", "'abcd'",
      "'\xE9'",     "'12'",  "'" + std::string(300, 'x') + "'",
      "x'00ff'",    "null",  "'2024-02-29 10:00:00'",
  };
  const auto room = [](std::int16_t type, std::size_t size) { return Host(type, std::string(size, '\0')); };
  const Host hosts[] = {
      room(esql::Type::Int, 4),
      room(esql::Type::Int, 2),
      room(esql::Type::BigInt, 8),
      room(esql::Type::Double, 8),
      room(esql::Type::String, 4),
      room(esql::Type::String, 400),
      room(esql::Type::NString, 3),
      room(esql::Type::Binary, 4),
      room(esql::Type::Bit, 1),
      room(esql::Type::UnsignedInt, 4),
      room(esql::Type::DateTimeRecord, sizeof(esql::Tsqldatetime)),
      room(esql::Type::String, 0),
  };
  // With the message, which must be read after the call.
  const auto outcome = [&](const std::string& rows) { return rows + " " + client.GetMessage(); };
  Given({"create table t(id int primary key, v varchar(300))", "insert into t values (1, 'a')"});
  for (const std::string& value : values)
    for (const Host& host : hosts) {
      const std::string sql = "select " + value + " as v from t";
      SCOPED_TRACE(sql + " into type " + std::to_string(host.type) + " of " +
                   std::to_string(host.data.size()));
      Statement single(client, sql);
      single.SetRow({host});
      const std::string selected = outcome(single.Execute());
      Statement cursor(client, sql);
      ASSERT_EQ(cursor.Open(), 0);
      cursor.SetRow({host});
      EXPECT_EQ(outcome(cursor.Next()), selected);
    }
}

TEST_F(Values, WhatDoesNotFitIsRefusedOnEveryWayIn) {
  const struct {
    const char* type;
    Host value;
    int code = Code::Conversion;
  } cases[] = {
      {"bit", 2},
      {"tinyint", 256},
      {"unsigned int", -1},
      {"int", std::int64_t{1} << 31},
      {"int", 1.5},
      {"int", "12x"},
      {"int", ""},
      {"bigint", 1e19},
      {"decimal(4,2)", 99.999},
      {"double", (std::int64_t{1} << 53) + 1},
      {"double", "inf"},
      {"date", "2023-02-29"},
      {"date", "10:00"},
      {"time", "24:00"},
      {"timestamp", 5},
      {"varchar(9)", Host::Unicode("α")},
      {"binary(2)", 1},
      {"char(2)", "abc", Code::TooLong},
      {"varchar(2)", 100, Code::TooLong},
      {"nvarchar(2)", Host::Unicode("αβγ"), Code::TooLong},
      {"varbinary(2)", Host::Bytes("abc"), Code::TooLong},
  };
  for (const auto& [type, value, code] : cases) {
    SCOPED_TRACE(std::string(type) + " " + value.ToText());
    GivenColumn(type);
    Execute("insert into t values (null)");
    for (const char* sql :
         {"insert into t values (?)", "insert into t(v) select ?", "update t set v = coalesce(v, ?)"}) {
      Statement change(client, sql);
      EXPECT_EQ(change.Execute({value}), Failed(code)) << sql;
      EXPECT_THAT(client.GetMessage(), ::testing::StartsWith("v: "));
    }
    Statement query(client, "select v from t");
    query.Open();
    query.Next();
    EXPECT_EQ(query.Update({value}), code);
    EXPECT_EQ(Select("select v from t"), "NULL");
  }
}

TEST_F(Values, MalformedHostValuesAreRefused) {
  for (const Host& value : {Host(std::nan("")), Host::Unicode("\xFF"),
                            Host(esql::Tsqldatetime{.year = 2023, .month = 12, .day = 1})})
    EXPECT_EQ(Select("select ?", {value}), Failed(Code::Conversion));
  for (const Host& value :
       {Host(), Host(esql::Type::Int, "12"), Host(esql::Type::Double, "1234"),
        Host(esql::Type::BigInt, "1234"), Host(esql::Type::Binary, "\xFF\1a"), Host(2, "a")})
    EXPECT_EQ(Select("select ?", {value}), Failed(Code::BadDescriptor));
  EXPECT_EQ(Select("select ?", {Host(esql::Type::String, "full")}), "full");
}

TEST_F(Values, ADateRecordHasItsDayOfTheWeekAndYear) {
  Statement query(client, "select date('2024-12-31')");
  const Descriptor record({esql::Tsqldatetime{}});
  client.Call(ENTRY(dbpp_execute_into), nullptr, nullptr, &query.number, nullptr, record.Get());
  EXPECT_EQ(record.GetValues()[0].data, Host(esql::Tsqldatetime{2024, 11, 2, 365, 31}).data);
}

TEST_F(Values, LongValuesTravelInPiecesAndReadBackEqual) {
  const struct {
    const char* type;
    std::string own;   ///< In the column's encoding.
    std::string utf8;  ///< As a host variable.
  } cases[] = {
      {"long binary", Repeated(AllBytes(), 9000), Repeated(AllBytes(), 9000)},
      {"long varchar", Repeated("\xC3\xA9", 40'000), Repeated("Ã©", 40'000)},
      {"long nvarchar", Repeated("αé😀", 20'000), Repeated("αé😀", 20'000)},
      {"varchar(9000)", Repeated("\xE9", 9000), Repeated("é", 9000)},
      {"long varchar", "", ""},
  };
  for (const auto& [type, own, utf8] : cases) {
    SCOPED_TRACE(type);
    GivenColumn(type);
    Send("blobparam1", utf8);
    Send("\"v\"", own);
    ASSERT_EQ(Execute("insert into t values (?), (null)", {Host::Variable("blobparam1")}), 0);
    Statement query(client, "select v from t");
    query.Open();
    query.Next();
    EXPECT_TRUE(query.GetData(1) == own);
    query.Next();
    EXPECT_EQ(query.GetData(1), "NULL");
    EXPECT_EQ(query.Update({Host::Variable("V")}), 0);
    EXPECT_TRUE(query.GetData(1) == own);
    query.Insert({Host::Variable("v")});
    EXPECT_TRUE(query.GetData(1) == own);
    EXPECT_EQ(Select("select count(*) from t where v = ?", {Host::Variable("blobparam1")}), "3");
    Given({"drop variable blobparam1", "drop variable v"});
  }
}

TEST_F(Values, OnlyALongColumnIsCutAndItsIndicatorSaysSo) {
  const std::string fits(Statement::kLongRoom - 1, 'x');
  GivenColumn("long nvarchar");
  Statement query(client, "select v from t");
  query.Open();
  EXPECT_EQ(query.Insert({fits.c_str()}), fits);
  EXPECT_EQ(query.Insert({Host::Unicode(fits.substr(1) + "é")}), fits.substr(1) + "+65");
  Execute("insert into t values (printf('%.40000c', 'x'))");
  query.Open();
  EXPECT_EQ(query.Row(3), fits + "+32767");
}

TEST_F(Values, ServerVariablesHoldTypedValuesOutsideTransactions) {
  Given({"create variable n int", "create variable s varchar(3)", "create table t(n int)",
         "insert into t values (5)"});
  EXPECT_EQ(Select("select n, s"), "NULL,NULL");
  EXPECT_EQ(Execute("set N = (select max(n) from t) + ?", {2}), 0);
  EXPECT_EQ(Execute("select 'ab' into s from dummy"), 0);
  client.Rollback();
  EXPECT_EQ(Select("select n, s + 'c', (select n from t)"), "7,abc,5") << "a column goes before a variable";
  EXPECT_EQ(Select("select s, 'other' as s from t where s = 'ab'"), "ab,other") << "an alias does not";
  EXPECT_EQ(Execute("with c as (select 1 into n) delete from t"), Code::Syntax);
  EXPECT_EQ(Execute("set s = s || 'cd'"), Code::TooLong);
  EXPECT_EQ(Execute("create variable S int"), Code::AlreadyExists);
  EXPECT_EQ(Execute("create variable x nonsense"), Code::NotFound);
  EXPECT_EQ(Execute("drop variable s"), 0);
  for (const char* sql : {"drop variable s", "set s = 1", "select s"})
    EXPECT_EQ(Execute(sql), Code::NotFound) << sql;
  EXPECT_EQ(Select("select ?", {Host::Variable("s")}), Failed(Code::NotFound));
}

TEST_F(Values, AVariableThatAQueryListsIsNamedAfterIt) {
  Given({"create variable v varchar(5)", "set v = 'ab'"});
  for (const auto& [sql, rows] : std::initializer_list<std::pair<const char*, const char*>>{
           {"select x.v from (select v from dummy) x", "ab"},
           {"with w as (select \"V\") select w.V from w", "ab"},
           {"select v from (select v, 1 from dummy union select 'cd', 2) where v = 'cd'", "cd"}})
    EXPECT_EQ(Select(sql), rows) << sql;
}

}  // namespace
}  // namespace test
