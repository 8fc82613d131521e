#include "tests/embedded/Statement.h"

namespace test {
namespace {

using esql::Describe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Procedures : public SqlTest {
 protected:
  Procedures() { Given({"create table log(n int unique, what varchar(9))"}); }
};

TEST_F(Procedures, ArgumentsGoInAndOutputsComeBackUnderTheirNames) {
  Given(
      {"create function Calc(in a int, out @when date, inout s varchar(6), out nothing long binary) returns "
       "bigint begin"
       " set @when = '2001-02-03'; set s = s + '!'; return a * 2; set s = 'never' end"});
  Statement call(client, ":r = call dba.calc(:a + 1, ?, :text, ?)");
  EXPECT_THAT(call.DescribeInputs(), ElementsAre("Calc out", "a in", "@when out", "s inout", "nothing out"));
  EXPECT_THAT(call.Describe(Describe::Probe), IsEmpty());
  EXPECT_NE(client.GetCount(), 0);
  EXPECT_THAT(call.Describe(), ElementsAre("Calc 608 8?", "@when 384 4?", "s 448 6?", "nothing 528 32767?"));
  EXPECT_EQ(call.Execute({nullptr, 20, nullptr, "hello", nullptr}), "42,2001-2-3 0:0:0.0,hello!,NULL");
  EXPECT_EQ(call.Execute({nullptr, nullptr, nullptr, nullptr, nullptr}), "NULL,2001-2-3 0:0:0.0,NULL,NULL");
  EXPECT_EQ(call.Execute({nullptr, 1, nullptr, "filled", nullptr}), Failed(Code::TooLong));
  EXPECT_THAT(Statement(client, "call calc(:x, :X, 'a', null)").DescribeInputs(), ElementsAre("@when inout"));
}

TEST_F(Procedures, ABodyUsesItsParametersAndCallsOthers) {
  Given(
      {"create procedure last(out name varchar(9), in least int) begin"
       " set name = 'none'; select what into name from log where n >= least; end",
       "create procedure note(n int, inout what varchar(9)) begin insert into log(n, what) values (n, what);"
       " call last(what, n + 1); return n; end"});
  Statement call(client, "? = call note(?, ?)");
  EXPECT_EQ(call.Execute({nullptr, 5, "five"}), "5,none");
  EXPECT_EQ(call.Execute({nullptr, 4, "four"}), "4,five");
  EXPECT_EQ(call.Execute({nullptr, 3, "three"}), Failed(Code::TooManyRows));
  EXPECT_EQ(Select("select * from log order by n"), "4,four;5,five");
}

TEST_F(Procedures, EachSelectBecomesAResultSetOfOneRun) {
  Given(
      {"create procedure report(in k int) result(label varchar(9)) begin"
       " select what from log; insert into log values (k, 'new'); select n, k + 1 m from log; end"});
  Statement call(client, "call report(?)");
  EXPECT_THAT(call.Describe(Describe::Probe), IsEmpty());
  EXPECT_EQ(client.GetCount(), 0);
  ASSERT_EQ(call.Open({1}), 0);
  EXPECT_THAT(call.DescribeCursor(), ElementsAre("label 448 9?"));
  EXPECT_EQ(call.Rest(), "");
  EXPECT_EQ(call.Resume(), 0);
  EXPECT_EQ(client.GetCount(), 1);
  EXPECT_THAT(call.DescribeCursor(), ElementsAre("n 496 4?", "m 496 4?"));
  EXPECT_EQ(call.Next(), "1,2");
  EXPECT_EQ(call.Delete(), Code::NotUpdatable);
  EXPECT_EQ(call.Resume(), Code::NoResultSet);
  EXPECT_EQ(call.Next(), Failed(Code::NoRow));
  EXPECT_EQ(Select("select count(*) from log"), "1");
}

TEST_F(Procedures, OnlyABodyWithAResultSelectHasVariableResults) {
  for (const auto& [body, results] : {std::pair{"with c as (select 1) select * from c", true},
                                      {"select 1 into v", false},
                                      {"set v = (select 1)", false},
                                      {"insert into log(n) select 1 returning n", false}}) {
    SCOPED_TRACE(body);
    Given({std::string("create procedure p(v int) begin ") + body + " end"});
    Statement call(client, "call p(0)");
    call.Describe(Describe::Probe);
    EXPECT_EQ(client.GetCount() == 0, results);
    EXPECT_EQ(call.Open(), results ? 0 : Code::NoResultSet);
    Given({"drop procedure p"});
  }
}

TEST_F(Procedures, AFailedCallLeavesNoneOfItsChangesAndAllEarlierOnes) {
  Given(
      {"create procedure add_one(in k int) begin insert into log(n) values (k); end",
       "create procedure add_two(in k int, out text long varchar) begin call add_one(k); call add_one(k + 1);"
       " set text = printf('%.*c', k, 'x'); end"});
  Execute("call add_one(2)");
  Statement call(client, "call add_two(?, ?)");
  EXPECT_EQ(call.Execute({1, nullptr}), Failed(Code::NotUnique));
  EXPECT_EQ(call.Execute({Statement::kLongRoom, nullptr}), Failed(Code::Conversion))
      << "an output is never cut";
  EXPECT_EQ(call.Execute({3, nullptr}), "xxx");
  EXPECT_EQ(Select("select n from log"), "2;3;4");
  client.Rollback();
  EXPECT_EQ(Select("select n from log"), "");
}

TEST_F(Procedures, AFailedCallLeavesTheConnectionsVariablesAsTheyWere) {
  Given({"create variable v int", "set v = 7", "insert into log(n) values (1)"});
  for (const char* body : {"set v = 8", "select 8 into v from dummy", "create variable w int",
                           "drop variable v", "call inner(v)"}) {
    SCOPED_TRACE(body);
    Given({"create procedure inner(out o int) begin set o = 8; end",
           std::string("create procedure p() begin ") + body + "; insert into log(n) values (1); end"});
    EXPECT_EQ(Execute("call p()"), Code::NotUnique);
    EXPECT_EQ(Select("select v"), "7");
    EXPECT_EQ(Execute("select w"), Code::NotFound);
    Given({"drop procedure p", "drop procedure inner"});
  }
}

TEST_F(Procedures, OneThatOnlyReadsNeedsNoLock) {
  Given({"create function size() returns int begin return (select count(*) from log); end"});
  Client writer;
  writer.Open();
  writer.Execute("insert into log(n) values (1)");
  client.SetOption("lock_timeout", "0");
  EXPECT_EQ(Statement(client, "?=call size()").Execute({nullptr}), "0");
}

TEST_F(Procedures, ACallFindsTheProcedureThatIsThereNow) {
  Given({"grant connect to bob identified by sesame", "create function f() returns int begin return 1; end"});
  Statement call(client, "? = call f()");
  Client bob;
  bob.Open("uid=bob;pwd=sesame");
  EXPECT_EQ(Statement(bob, "? = call f()").Execute({nullptr}), "1");
  bob.Execute("create function f() returns int begin return 2; end");
  EXPECT_EQ(Statement(bob, "? = call f()").Execute({nullptr}), "2");
  bob.Commit();
  EXPECT_EQ(call.Execute({nullptr}), "1");
  EXPECT_EQ(bob.Execute("drop function dba.f"), Code::PermissionDenied) << "it is the owner's";
  Client owner;
  owner.Open();
  owner.Execute("drop function dba.f");
  owner.Commit();
  EXPECT_EQ(call.Execute({nullptr}), "2");
  EXPECT_EQ(Execute("call dba.f()"), Code::NotFound);
}

TEST_F(Procedures, ACallWhoseOutputsHaveChangedFailsUntilItIsPreparedAgain) {
  Given({"create procedure p(out a int, out b int) begin set a = 1; set b = 2; end"});
  Statement call(client, "call p(?, ?)");
  EXPECT_THAT(call.Describe(), ElementsAre("a 496 4?", "b 496 4?"));
  Client other;
  other.Open();
  const auto replace = [&](const std::string& head, const std::string& body) {
    other.Execute("drop procedure p");
    other.Execute("create procedure p" + head + " begin " + body + " end");
    other.Commit();
  };
  replace("(out a int, out b int)", "set a = 3; set b = 4;");
  EXPECT_EQ(call.Execute({nullptr, nullptr}), "3,4");
  for (const char* head : {"(in a int, out b int)", "(out a int, out b bigint)", "(out b int, out a int)"}) {
    SCOPED_TRACE(head);
    replace(head, "insert into log(n) values (5); set b = 7;");
    EXPECT_EQ(call.Execute({5, nullptr}), Failed(Code::SchemaChanged));
    EXPECT_EQ(Select("select n from log"), "");
  }
  Statement again(client, "call p(?, ?)");
  EXPECT_THAT(again.Describe(), ElementsAre("b 496 4?", "a 496 4?"));
  EXPECT_EQ(again.Execute({nullptr, nullptr}), "7,NULL");
}

TEST_F(Procedures, MistakesAreReported) {
  Given({"create procedure endless(a int) begin call endless(a); end"});
  for (const auto& [sql, code] : std::initializer_list<std::pair<const char*, int>>{
           {"call missing()", Code::NotFound},
           {"call endless()", Code::BadArgument},
           {"call endless(1)", Code::NotSupported},
           {"return 1", Code::Syntax},
           {"drop procedure missing", Code::NotFound},
           {"create procedure ENDLESS() begin end", Code::AlreadyExists},
           {"create procedure p(a int, A int) begin end", Code::AlreadyExists},
           {"create procedure p(a nonsense) begin end", Code::NotFound},
           {"create function p() begin end", Code::Syntax},
           {"create procedure p() begin select 1", Code::Syntax},
           {"create procedure p() begin select :x; end", Code::Syntax},
           {"create procedure p() begin while 1 loop; end", Code::Syntax},
           {"create procedure p() begin select 1); end", Code::Syntax},
           {"create procedure p() begin commit; end", Code::NotSupported}})
    EXPECT_EQ(Execute(sql), code) << sql;
}

}  // namespace
}  // namespace test
