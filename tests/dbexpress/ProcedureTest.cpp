/*
 * Runs stored procedures and functions through the driver's command object against a real
 * database. A test creates its procedure with Query, prepares the call, binds parameters by number
 * from 1, executes, and reads outputs with Get or getParameter. An output may be bound before
 * Execute with the type the host wants, and that type then decides the form and width of the value
 * read back. The command, connection and cursor come from the fixture's base and are reused, so
 * several calls in one test follow each other on the same connection.
 */
#include "tests/dbexpress/Host.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

struct DriverProcedure : ConnectedHost {
  // The text is a bare procedure name, so the option has to be set before Prepare reads it. The
  // count includes a function's result: minus has two arguments and is prepared with 3.
  void PrepareCall(const char* procedure, Word paramCount) {
    command->SetOption(eCommStoredProc, 1);
    Prepare(procedure, paramCount);
  }

  template <class T>
  T Get(Word number) {
    T value{};
    // Starts as 1 so that the check for 0 proves that getParameter wrote the flag.
    Integer isNull = 1;
    // A refused read becomes an exception here, which is what EXPECT_RAISES around Get depends on.
    Require(command->getParameter(number, 0, &value, sizeof value, isNull), *command);
    EXPECT_EQ(isNull, 0);
    return value;
  }
};

TEST_F(DriverProcedure, EachInputReachesItsOwnArgument) {
  // Subtraction shows a swap of the arguments: 10 - 3 is 7, while the other order would give -7.
  Query("create function minus(in a integer, in b integer) returns integer begin return a - b; end");
  PrepareCall("dba.minus", 3);
  // A function's result takes number 1, which moves its first argument to number 2.
  SetNull(1, fldINT32, ParamType::Result);
  Set(2, fldINT32, 10);
  Set(3, fldINT32, 3);
  Execute();
  EXPECT_EQ(Get<Integer>(1), 7);

  Query(
      "create procedure p(out o integer, in i integer, inout io integer) begin set o = i; set io = io + 1; "
      "end");
  // Number 1, the output o, is not bound at all and can still be read afterwards. It gets 5 from
  // i, and io goes from 100 to 101.
  PrepareCall("p", 3);
  Set(2, fldINT32, 5);
  Set(3, fldINT32, 100, ParamType::InputOutput);
  Execute();
  EXPECT_FALSE(cursor);
  EXPECT_EQ(std::pair(Get<Integer>(1), Get<Integer>(3)), std::pair(5, 101));
}

TEST_F(DriverProcedure, ACallWrittenByTheHostTakesItsInputsAndNamesNoOutput) {
  Query("create table log(a integer)");
  Query("create procedure p(out o integer, in i integer) begin insert into log values(i); set o = 1; end");
  // Here the host writes the whole call with its own markers, so the stored procedure option is
  // not set.
  Prepare("call p(?, ?)", 2);
  SetNull(1, fldINT32, ParamType::Output);
  Set(2, fldINT32, 5);
  Execute();
  // The output cannot be fetched because its marker carries no name, but the call did run: the log
  // holds the 5 that was bound as number 2.
  EXPECT_RAISES(Get<Integer>(1), std::runtime_error, "Host variable \"?\" not found");
  EXPECT_THAT(Query("select a from log"), ElementsAre("5"));
}

TEST_F(DriverProcedure, OutputsComeInTheHostsFormAndStayInsideItsBuffer) {
  Query(
      "create procedure p(out d date, out t time, out m timestamp, out s timestamp, out big bigint, "
      "out small smallint, out flag bit, out real_ double, out wide nvarchar(9), out nothing_ integer) begin "
      "set d = '1900-01-01'; set t = '01:02:03'; set m = '1900-01-01 00:00:01'; set s = '2024-02-29 "
      "10:20:30.750'; "
      "set big = 9007199254740993; set small = -2; set flag = 1; set real_ = 0.5; set wide = 'caf\xE9'; end");
  PrepareCall("p", 10);
  // Binds the first six outputs only. Numbers 7 to 10 stay undeclared, so their checks show the
  // form an output takes when the host asked for none.
  for (Word number = 1; const Word type : {fldDATE, fldTIME, fldTIMESTAMP, fldDATETIME, fldINT64, fldINT16})
    SetNull(number++, type, ParamType::Output);
  Execute();

  // Days are counted with 0001-01-01 as day 1, which makes 1900-01-01 day 693596.
  EXPECT_EQ(Get<Integer>(1), 693596);
  // Milliseconds since midnight: 3600 + 120 + 3 = 3723 seconds.
  EXPECT_EQ(Get<Integer>(2), 3'723'000);
  // A timestamp is the day number times the 86,400,000 milliseconds of a day, plus 1000 for the
  // one second after midnight.
  EXPECT_EQ(Get<double>(3), 693596 * 864e5 + 1000);
  EXPECT_EQ(Show(Get<TSQLTimeStamp>(4)), "2024-2-29 10:20:30.750");
  // This is 2^53 + 1, which a double cannot hold, so a detour through floating point would change
  // it.
  EXPECT_EQ(Get<std::int64_t>(5), 9'007'199'254'740'993);
  EXPECT_EQ(Get<SmallInt>(6), -2);
  EXPECT_EQ(Get<char>(7), 1);
  EXPECT_EQ(Get<double>(8), 0.5);
  // Four characters of one byte each and the closing zero make five bytes.
  EXPECT_STREQ((Get<std::array<char, 5>>(9).data()), "caf\xE9");

  char text[] = "......";
  Integer isNull = 0;
  // Four bytes are one too few. The read fails as a whole instead of cutting the text, and the
  // dots show that nothing was written.
  EXPECT_EQ(command->getParameter(9, 0, text, 4, isNull), kDriverError);
  EXPECT_STREQ(text, "......");
  EXPECT_THAT(TakeError(*command), HasSubstr("needs 5 bytes"));
  // For a null the size of the buffer does not matter: the read succeeds and only the flag tells
  // the host.
  EXPECT_EQ(command->getParameter(10, 0, text, 4, isNull), kSuccess);
  EXPECT_EQ(isNull, 1);
  EXPECT_EQ(command->getParameter(11, 0, text, 4, isNull), kOutOfRange);
}

TEST_F(DriverProcedure, AnIntegerOutputFillsTheWidthOfTheTypeThatTheHostDeclared) {
  Query("create function u(in a bigint) returns unsigned int begin return a; end");
  PrepareCall("u", 2);
  // The second value is the largest of 32 bits and would come out as -1 if it were treated as
  // signed.
  for (const LongWord value : {7U, 4'294'967'295U}) {
    SetNull(1, fldUINT32, ParamType::Result);
    Set(2, fldINT64, std::int64_t{value});
    Execute();
    EXPECT_EQ(Get<LongWord>(1), value);
  }
  // Offers four bytes of an eight-byte buffer and returns the status together with whether bytes 4
  // and 7, both beyond the offer, are still zero.
  const auto read = [&](Word type, std::int64_t value) {
    SetNull(1, type, ParamType::Result);
    Set(2, fldINT64, value);
    Execute();
    std::array<std::byte, 8> buffer{};
    Integer isNull = 1;
    const SQLResult result = command->getParameter(1, 0, buffer.data(), 4, isNull);
    return std::pair(result, buffer[4] == std::byte{} && buffer[7] == std::byte{});
  };
  EXPECT_EQ(read(fldINT32, 7), std::pair(kSuccess, true));
  // A signed 32-bit integer ends at 2147483647, so the value is refused rather than wrapped to -1.
  EXPECT_EQ(read(fldINT32, 4'294'967'295), std::pair(kDriverError, true));
  EXPECT_THAT(TakeError(*command), HasSubstr("4294967295 of parameter \"u\" does not fit"));
  EXPECT_EQ(read(fldINT64, 7).first, kDriverError);  // needs 8 bytes
}

TEST_F(DriverProcedure, AnOutputWithoutAn8BitFormIsRefused) {
  // 960 is the code point of the small Greek letter pi.
  Query("create procedure greek(out g nvarchar(3)) begin set g = char(960); end");
  PrepareCall("greek", 1);
  SetNull(1, fldZSTRING, ParamType::Output);
  Execute();
  char text[] = "......";
  Integer isNull = 0;
  EXPECT_EQ(command->getParameter(1, 0, text, sizeof text, isNull), kDriverError);
  // The character is not replaced by a substitute; the host's buffer keeps its dots.
  EXPECT_STREQ(text, "......");
  EXPECT_THAT(TakeError(*command), HasSubstr("\"g\" holds a character that Windows-1252 lacks"));
}

TEST_F(DriverProcedure, TakesTheParametersOfTheProcedureThatTheCallRuns) {
  Query("grant connect to \"o'brien\" identified by pw");
  Query("create procedure \"o'brien\".dupe(in b integer, in c integer) begin end");
  Query("create procedure dba.dupe(inout a integer) begin set a = a + 1; end");
  Ref<ISQLMetaData> metaData;
  Require(connection->getSQLMetaData(metaData.Out()), *connection);
  // Two owners have a procedure of the same name with different parameters. A name without an
  // owner must lead to dba's, and a quoted name to the same one as its plain spelling.
  const std::pair<const char*, Lines> cases[] = {
      {"dupe", {"dba|a"}},
      {"dba.dupe", {"dba|a"}},
      {"o'brien.dupe", {"o'brien|b", "o'brien|c"}},
      {"\"o'brien\".\"dupe\"", {"o'brien|b", "o'brien|c"}},
  };
  for (const auto& [procedure, params] : cases) {
    SCOPED_TRACE(procedure);
    Require(metaData->getProcedureParams(procedure, nullptr, cursor.Out()), *metaData);
    // Picks two columns of the catalogue's rows, the owner and the parameter's name, which
    // ReadRows joins with a bar.
    EXPECT_EQ(ReadRows(*cursor, {3, 5}), params);
    const auto count = static_cast<Word>(params.size());
    PrepareCall(procedure, count);
    // Only dba's procedure has a single parameter, and that one is inout. It turns 1 into 2, which
    // proves whose body ran.
    for (Word number = 1; number <= count; ++number)
      Set(number, fldINT32, 1, count == 1 ? ParamType::InputOutput : ParamType::Input);
    Execute();
    if (params.size() == 1) {
      EXPECT_EQ(Get<Integer>(1), 2);
    }
  }
  EXPECT_EQ(metaData->getProcedureParams("\"o'brien.dupe", nullptr, cursor.Out()), kDriverError);
  EXPECT_EQ(TakeError(*metaData), "A quote is not closed in the name \"o'brien.dupe\r\n");
}

TEST_F(DriverProcedure, AnOutputOfBytesKeepsItsLength) {
  Query(
      "create procedure p(out v varbinary(6), out f varbinary(6)) begin set v = x'0102'; set f = x'0102'; "
      "end");
  PrepareCall("p", 2);
  SetNull(1, fldVARBYTES, ParamType::Output);
  SetNull(2, fldBYTES, ParamType::Output);
  Execute();

  // The dots make bytes that the driver leaves alone visible.
  std::string varying(8, '.');
  std::string fixed(6, '.');
  Integer isNull = 1;
  ASSERT_EQ(command->getParameter(1, 0, varying.data(), varying.size(), isNull), kSuccess);
  // A varying value begins with its length in two bytes, low byte first: 2 0, then the data 1 2.
  // The last four bytes are untouched.
  EXPECT_EQ(varying, std::string("\2\0\1\2....", 8));
  ASSERT_EQ(command->getParameter(2, 0, fixed.data(), fixed.size(), isNull), kSuccess);
  // A fixed value has no length in front; zeros fill it up to six bytes.
  EXPECT_EQ(fixed, std::string("\1\2\0\0\0\0", 6));
}

TEST_F(DriverProcedure, ShowsEveryRowOfEveryResultSet) {
  Query("create table t(a integer, b char(3))");
  Query("insert into t values(1, 'x'), (2, 'y'), (3, 'z')");
  Query(
      "create procedure p(in least integer) begin select a from t where a >= least; select b from t where a "
      "< 0; "
      "select b, a from t; end");
  PrepareCall("p", 1);
  Set(1, fldINT32, 2);
  EXPECT_THAT(Execute(), ElementsAre("2", "3"));
  ASSERT_EQ(command->getNextCursor(cursor.Out()), kSuccess);
  // A result set without rows is not skipped: the step to it succeeds and gives a cursor that has
  // nothing to read.
  EXPECT_THAT(ReadRows(*cursor), ElementsAre());
  ASSERT_EQ(command->getNextCursor(cursor.Out()), kSuccess);
  EXPECT_THAT(ReadRows(*cursor), ElementsAre("x|1", "y|2", "z|3"));
  // The end is reported as kNoData, and the host's cursor is cleared instead of keeping the last
  // set.
  EXPECT_EQ(command->getNextCursor(cursor.Out()), kNoData);
  EXPECT_FALSE(cursor);
}

TEST_F(DriverProcedure, OneWithoutOutputsOrResultsRunsOnce) {
  Query("create table log(a integer)");
  Query("create procedure p() begin insert into log values(1); end");
  PrepareCall("p", 0);
  Execute();
  EXPECT_FALSE(cursor);
  Prepare("select count(*) from log", 0);
  // A single row proves that neither preparing nor executing ran the body a second time.
  EXPECT_THAT(Execute(), ElementsAre("1"));

  connection->disconnect();
  // The lost connection already shows while preparing, before any Execute.
  EXPECT_RAISES(PrepareCall("p", 0), std::runtime_error, "256: Error -101");
}

}  // namespace
}  // namespace test
