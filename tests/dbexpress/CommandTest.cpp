/*
 * Drives the database driver the way a host application does: connect, prepare a statement, set
 * its parameters, execute it and read the rows from a cursor. The fixture holds the connection,
 * the command and the cursor, and its helpers turn a failed result into an exception, while direct
 * calls return a code to compare. Parameters and columns count from 1. Beyond the values
 * themselves, the tests settle who reports an error and what stays usable after it.
 */
#include <functional>
#include <numeric>

#include "tests/dbexpress/Host.h"

namespace test {
namespace {

using testing::ElementsAre;

using DriverCommand = ConnectedHost;

// The day number of 1899-12-30: the timestamp case below adds two days to it and gets 1900-1-1.
constexpr Integer kDayZero = 693594;

TEST_F(DriverCommand, CarriesEveryMappedTypeInAndOut) {
  // Runs through the 256 byte values again and again, zeros included, so a blob cut at its first
  // zero would be noticed.
  std::string allBytes(100'000, '\0');
  std::iota(allBytes.begin(), allBytes.end(), '\0');
  const std::string memo = std::string(20'000, 'm') + "\xE9";
  const TSQLTimeStamp early{1850, 12, 31, 23, 59, 58, 750};
  // Value is what the cursor gives back as text, and Type is what it reports for the column. The
  // integer types come back as fldINT32 whatever their width. A time loses its fraction, so
  // 3723500 milliseconds return as 3723000, whereas a timestamp keeps it.
  const struct {
    const char* Column;
    std::function<SQLResult()> Set;
    std::string Value;
    FieldType Type;
  } cases[] = {
      {"varchar(10)", [&] { return Set(1, fldZSTRING, "caf\xE9 \x80"); }, "caf\xE9 \x80", fldZSTRING},
      {"smallint", [&] { return Set(1, fldINT16, SmallInt{-32768}); }, "-32768", fldINT32},
      {"unsigned smallint", [&] { return Set(1, fldUINT16, Word{65535}); }, "65535", fldINT32},
      {"integer", [&] { return Set(1, fldINT32, 2147483647); }, "2147483647", fldINT32},
      {"bigint", [&] { return Set(1, fldINT64, std::int64_t{-7}); }, "-7", fldINT32},
      {"double", [&] { return Set(1, fldFLOAT, -2.5); }, "-2.5", fldFLOAT},
      {"decimal(19,4)", [&] { return Set(1, fldFLOAT, 12.25); }, "12.25", fldFLOAT},
      {"bit", [&] { return Set(1, fldBOOL, char{2}); }, "1", fldBOOL},
      {"date", [&] { return Set(1, fldDATE, kDayZero - 2); }, std::to_string(kDayZero - 2), fldDATE},
      {"time", [&] { return Set(1, fldTIME, 3'723'500); }, "3723000", fldTIME},
      {"timestamp", [&] { return Set(1, fldDATETIME, early); }, Show(early), fldDATETIME},
      {"timestamp", [&] { return Set(1, fldTIMESTAMP, (kDayZero + 2) * 864e5 + 1500); }, "1900-1-1 0:0:1.500",
       fldDATETIME},
      {"binary(5)",
       [&] {
         // The length is given because a plain literal would end at the first zero. Both zeros
         // belong to the value and must return.
         return SetBytes(1, fldVARBYTES, 0, {"a\0b\0", 4});
       },
       {"a\0b\0", 4},
       fldVARBYTES},
      {"long varchar", [&] { return SetBytes(1, fldBLOB, fldstMEMO, memo); }, memo, fldBLOB},
      {"long varchar",
       [&] {
         // Twelve characters and the zero that ends them. For a memo that zero is dropped, unlike
         // in binary data.
         return SetBytes(1, fldBLOB, fldstMEMO, {"with its end\0", 13});
       },
       "with its end", fldBLOB},
      {"long binary", [&] { return SetBytes(1, fldBLOB, fldstBINARY, allBytes); }, allBytes, fldBLOB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Column);
    Query(std::string("create table t(v ") + c.Column + " null)");
    // Semicolons and blanks after the statement must not disturb it.
    Prepare("insert into t values(?);;  ", 1);
    ASSERT_EQ(c.Set(), kSuccess);
    Execute();
    // The same prepared statement runs again, so the null has to replace the value left from the
    // first run.
    SetNull(1, c.Type);
    Execute();
    EXPECT_TRUE(Query("select v from t") == (Lines{c.Value, "null"}));

    Word type = 0;
    Word subType = 0;
    cursor->getColumnType(1, type, subType);
    EXPECT_EQ(type, c.Type);
    Query("drop table t");
  }
}

TEST_F(DriverCommand, Keeps64BitValuesExactOrRefusesThem) {
  Query("create table t(id bigint)");
  Prepare("insert into t values(?)", 1);
  // 2^53 + 1, which a double cannot hold. Reading it as text shows that it was stored exactly.
  Set(1, fldINT64, std::int64_t{9'007'199'254'740'993});
  Execute();
  EXPECT_THAT(Query("select cast(id as varchar(20)) from t"), ElementsAre("9007199254740993"));
  // The column is reported as a 32-bit integer, so the driver refuses the value and does not
  // return a wrong one.
  EXPECT_RAISES(Query("select id from t"), std::runtime_error,
                "256: The value 9007199254740993 of column \"id\"");

  // An unsigned int reads as a bigint does: exactly while it fits 32 bits, and otherwise not at all.
  Query("create table u(n unsigned int)");
  Prepare("insert into u values(?)", 1);
  for (const std::int64_t value : {2'147'483'647LL, 4'294'967'295LL}) {
    Set(1, fldINT64, value);
    Execute();
  }
  // One below and one above the range of the type. Both are refused on execution, not when they
  // are set.
  for (const std::int64_t value : {-1LL, 4'294'967'296LL}) {
    Set(1, fldINT64, value);
    EXPECT_RAISES(Execute(), std::runtime_error, "to unsigned int");
  }
  // In the type that the metadata gives for its parameters.
  ASSERT_EQ(Set(1, fldUINT32, LongWord{4'294'967'294}), kSuccess);
  Execute();
  EXPECT_THAT(Query("select cast(n as varchar(20)) from u"),
              ElementsAre("2147483647", "4294967295", "4294967294"));
  // The check is made on the values that are read and not on the column, so a query that leaves
  // out the large ones succeeds.
  EXPECT_THAT(Query("select n from u where n < 4294967294"), ElementsAre("2147483647"));
  EXPECT_RAISES(Query("select n from u"), std::runtime_error, "256: The value 4294967295 of column \"n\"");
}

TEST_F(DriverCommand, RunsJoinsAndAggregatesAgainAndAgain) {
  Query("create table customer(id integer primary key, name varchar(10))");
  Query("create table orders(customer integer, amount double)");
  Query("insert into customer values(1, 'Ann'), (2, 'Bo')");
  Query("insert into orders values(1, 1.5), (1, 2), (2, 4)");
  LongWord rows = 0;
  // Reports the last statement, which inserted three rows.
  command->getRowsAffected(rows);
  EXPECT_EQ(rows, 3U);

  Prepare(
      "select name, count(*), sum(amount) from customer c join orders on c.id = customer "
      "where amount < ? group by name order by name",
      1);
  // Below 3 lie Ann's 1.5 and 2, which make 3.5. Bo's 4 appears once the limit is 9.
  Set(1, fldFLOAT, 3.0);
  EXPECT_THAT(Execute(), ElementsAre("Ann|2|3.5"));
  EXPECT_EQ(cursor->next(), kEndOfData);
  // Closing keeps the statement prepared, so new values are enough for the second run.
  command->close();
  Set(1, fldFLOAT, 9.0);
  // Of type Unknown, this leaves the 9 in place. Had the 0 been taken, no row would match.
  Set(1, fldFLOAT, 0.0, ParamType::Unknown);
  EXPECT_THAT(Execute(), ElementsAre("Ann|2|3.5", "Bo|1|4"));
}

TEST_F(DriverCommand, DescribesItsColumnsAndRefusesWrongRequests) {
  Query("create table t(id decimal(9,2), name char(10), memo long varchar, day date, wide nchar(3))");
  Query("insert into t(id) values(1)");
  // The nchar column has no mapped type, which is the result reported, but the cursor is opened
  // all the same and the other columns can be used.
  ASSERT_EQ(command->executeImmediate("select * from t", cursor.Out()), kUnmappedType);
  ASSERT_EQ(cursor->next(), kSuccess);

  Word word = 0;
  SmallInt small = 0;
  LongWord length = 0;
  Flag flag = kFalse;
  // Room for "id" and its closing zero, which the reported name length of 3 includes.
  char name[3];
  cursor->getColumnNameLength(1, word);
  cursor->getColumnName(1, name);
  EXPECT_EQ(word, 3);
  EXPECT_STREQ(name, "id");
  cursor->getColumnScale(1, small);
  EXPECT_EQ(small, 2);
  cursor->getColumnLength(2, length);
  cursor->getColumnPrecision(2, small);
  // For char(10) the length counts the closing zero and the precision does not.
  EXPECT_EQ(std::pair(length, small), std::pair(LongWord{11}, SmallInt{10}));
  cursor->isSearchable(2, flag);
  // True is -1 here, so a comparison with 1 would fail.
  EXPECT_EQ(flag, -1);
  cursor->isSearchable(3, flag);
  EXPECT_EQ(flag, 0);

  // Set beforehand to show that a null clears the value to 0 and does not leave it untouched.
  Integer value = 5;
  EXPECT_EQ(cursor->getDate(4, &value, flag), kSuccess);
  EXPECT_EQ(std::pair(value, flag), std::pair(0, -1));
  EXPECT_EQ(cursor->getLong(2, &value, flag), kWrongType);
  EXPECT_EQ(cursor->getBlob(2, &value, flag, 4), kWrongType);
  EXPECT_EQ(cursor->getBlobSize(2, length, flag), kUnmappedType);
  EXPECT_EQ(cursor->getBcd(1, &value, flag), kNotSupported);
  EXPECT_EQ(cursor->getString(0, &value, flag), kOutOfRange);
  // The table has five columns.
  EXPECT_EQ(cursor->isReadOnly(6, flag), kOutOfRange);
}

TEST_F(DriverCommand, RefusesParametersThatItCannotTake) {
  Prepare("select ?", 1);
  EXPECT_EQ(Set(0, fldINT32, 1), kOutOfRange);
  EXPECT_EQ(Set(2, fldINT32, 1), kOutOfRange);
  EXPECT_EQ(Set(1, fldBCD, 1), kUnmappedType);
  EXPECT_EQ(SetBytes(1, fldBLOB, 0, "x"), kUnmappedType);
  // A whole day in milliseconds, one more than the last valid time.
  EXPECT_EQ(Set(1, fldTIME, 86'400'000), kDriverError);
  // 2023 is not a leap year, so this day does not exist.
  EXPECT_EQ(Set(1, fldDATETIME, TSQLTimeStamp{2023, 2, 29}), kDriverError);
  EXPECT_NE(TakeError(*command), "");
  // The value of an output parameter is not examined, so even a date of zeros passes.
  EXPECT_EQ(Set(1, fldDATETIME, TSQLTimeStamp{}, ParamType::Output), kSuccess);
}

TEST_F(DriverCommand, NeedsAParameterForEachPlaceholder) {
  Query("create table t(a integer, b integer)");
  // The count given here does not match the two placeholders. That is noticed on execution, not
  // before.
  Prepare("insert into t values (?, ?)", 1);
  ASSERT_EQ(Set(1, fldINT32, 1), kSuccess);
  EXPECT_RAISES(Execute(), std::runtime_error, ": 2, values given: 1");
  Prepare("insert into t(a) values (?)", 2);
  ASSERT_EQ(Set(1, fldINT32, 1), kSuccess);
  ASSERT_EQ(Set(2, fldINT32, 2), kSuccess);
  EXPECT_RAISES(Execute(), std::runtime_error, ": 1, values given: 2");

  // One that the host never set is no NULL.
  Prepare("insert into t values (?, ?)", 2);
  ASSERT_EQ(Set(2, fldINT32, 2), kSuccess);
  EXPECT_RAISES(Execute(), std::runtime_error, "256: Parameter 1 of 2 has no value");
  // The type Unknown does not count as giving a value, so the error stays the same. An explicit
  // null below does count.
  ASSERT_EQ(Set(1, fldINT32, 1, ParamType::Unknown), kSuccess);
  EXPECT_RAISES(Execute(), std::runtime_error, "256: Parameter 1 of 2 has no value");
  ASSERT_EQ(SetNull(1, fldINT32), kSuccess);
  Execute();
  EXPECT_THAT(Query("select a, b from t"), ElementsAre("null|2"));
}

TEST_F(DriverCommand, AnEmptyByteStringStaysAnEmptyValue) {
  Query("create table t(v varbinary(5) null, f binary(2) null, b long binary null)");
  Prepare("insert into t values(?, ?, ?)", 3);
  ASSERT_EQ(SetBytes(1, fldVARBYTES, 0, ""), kSuccess);
  ASSERT_EQ(SetBytes(2, fldBYTES, 0, ""), kSuccess);
  ASSERT_EQ(SetBytes(3, fldBLOB, fldstBINARY, ""), kSuccess);
  Execute();
  // A length of 0 and not null proves that the empty value was kept apart from NULL.
  EXPECT_THAT(Query("select length(v), length(b) from t"), ElementsAre("0|0"));
  EXPECT_THAT(Query("select count(*) from t where f is not null"), ElementsAre("1"));
}

TEST_F(DriverCommand, ReportsFailuresWithTheServersMessage) {
  Query("create table t(id integer primary key)");
  Prepare("insert into t values(1)", 0);
  Execute();
  // The second run repeats the primary key.
  EXPECT_RAISES(Execute(), std::runtime_error, "256: Error -");
  EXPECT_RAISES(Prepare("select * from missing", 0), std::runtime_error, "missing");
  // The failed Prepare also gave up the insert prepared before, so nothing is left that could run
  // by mistake.
  EXPECT_RAISES(Execute(), std::runtime_error, "The statement is not prepared");
}

TEST_F(DriverCommand, ACommitThatFailsAsItsCursorClosesIsReportedByWhateverClosesIt) {
  Query("create table parents(id integer primary key)");
  Query(
      "create table children(id integer primary key, parent integer references parents deferrable initially "
      "deferred)");
  // No parent 96 exists, but the deferred constraint is checked at the commit. Because of
  // "returning" the statement has a cursor, and the commit waits until that closes.
  const char* const orphan = "insert into children values (4, 96) returning id";
  const auto fails = [&](SQLResult result, auto& object) {
    EXPECT_EQ(result, kDriverError);
    EXPECT_THAT(TakeError(object), testing::HasSubstr("Error -1042: FOREIGN KEY constraint failed"));
  };
  // The connection is gone after a disconnect, and a released command has to be fetched anew.
  const auto reconnect = [&] {
    Connect();
    Require(connection->getSQLCommand(command.Out()), *connection);
  };
  // Four ways to close the cursor: a new statement, a new Prepare, and a disconnect with or
  // without the command released first. The error goes to the object whose call did it. Releasing
  // the cursor has no result to return, so there the disconnect reports it.
  const std::function<void()> closes[] = {
      [&] { fails(command->executeImmediate("select 1", cursor.Out()), *command); },
      [&] { fails(command->prepare("select 1", 0), *command); },
      [&] {
        cursor.Reset();
        command.Reset();
        fails(connection->disconnect(), *connection);
        reconnect();
      },
      [&] {
        cursor.Reset();
        fails(connection->disconnect(), *connection);
        reconnect();
      },
  };
  for (const auto& close : closes) {
    // Works in each round because the failed commit took the row away; otherwise the id 4 would be
    // a duplicate.
    ASSERT_THAT(Query(orphan), ElementsAre("4"));
    close();
  }
  EXPECT_THAT(Query("select count(*) from children"), ElementsAre("0"));
  // Once reported, a failure is not reported again.
  cursor.Reset();
  EXPECT_EQ(connection->disconnect(), kSuccess);
}

TEST_F(DriverCommand, ACursorFailsCleanlyOnceItsConnectionIsGone) {
  Require(command->executeImmediate("select 1", cursor.Out()), *command);
  cursor->next();
  // The host still holds its reference to the cursor, so later calls must return an error and not
  // touch the closed connection.
  connection->disconnect();
  EXPECT_RAISES(Read(*cursor, 1), std::runtime_error, "The cursor is not opened");
  EXPECT_EQ(cursor->next(), kDriverError);
  Connect();
  EXPECT_THAT(Query("select 2"), ElementsAre("2"));
}

TEST_F(DriverCommand, ACursorClosedByItsCommandsNextStatementReadsNoRowOfIt) {
  Query("create table t(a integer)");
  Query("insert into t values(1), (2), (3)");
  // A reference of its own, so that the old cursor lives on when the new one is stored in the
  // fixture.
  Ref<ISQLCursor> first;
  Require(command->executeImmediate("select a from t order by a", first.Out()), *command);
  ASSERT_EQ(first->next(), kSuccess);
  // The new statements multiply by ten, so a row of theirs cannot be mistaken for one of the old
  // cursor.
  const std::function<void()> closes[] = {
      [&] { Require(command->executeImmediate("select a * 10 from t order by a", cursor.Out()), *command); },
      [&] {
        Prepare("select a * 10 from t order by a", 0);
        Require(command->execute(cursor.Out()), *command);
      },
  };
  for (const auto& close : closes) {
    close();
    Integer value = 0;
    Flag blank = kFalse;
    // The old cursor must not move on in the new result. If it did, a row would be missing from
    // the full list expected at the end of the round.
    EXPECT_EQ(first->next(), kDriverError);
    EXPECT_EQ(TakeError(*first), "The cursor is not opened\r\n");
    EXPECT_EQ(first->getLong(1, &value, blank), kDriverError);
    TakeError(*first);
    EXPECT_THAT(ReadRows(*cursor), ElementsAre("10", "20", "30"));
  }
}

TEST(DriverOemText, ComesBackAsItWentIn) {
  Host host;
  // Uses a host of its own, as the conversion is an option of the connection. The accented letters
  // have to return unchanged from the short column and from the long one.
  host.Connect("shop.db", "oemconvert=on");
  host.Query("create table t(name varchar(9), memo long varchar)");
  host.Query("insert into t values('caf\xE9', 'na\xEFve')");
  EXPECT_THAT(host.Query("select * from t"), ElementsAre("caf\xE9|na\xEFve"));
}

}  // namespace
}  // namespace test
