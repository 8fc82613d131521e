#include "tests/embedded/Statement.h"

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class Statements : public SqlTest {
 protected:
  Statements() { Given({"create table t(a int, b varchar(5))"}); }
};

TEST_F(Statements, HostVariablesThatDifferOnlyInCaseAreOne) {
  Statement query(client, "select :Name, ?, :\"two words\", :NAME, ?, :'Two Words', ':no' /* :no */");
  EXPECT_THAT(query.DescribeInputs(), ElementsAre("Name in", "? in", "two words in", "? in"));
  EXPECT_EQ(query.Execute({1, 2, 3, 4}), "1,2,3,1,4,3,:no");
  for (const Hosts& wrong : {Hosts{1, 2, 3}, Hosts{1, 2, 3, 4, 5}}) {
    EXPECT_EQ(query.Execute(wrong), Failed(Code::BadDescriptor));
    EXPECT_THAT(client.GetMessage(), HasSubstr(": 4, values given: " + std::to_string(wrong.size())));
  }
  EXPECT_EQ(client.Execute("insert into t(a) values (?)"), Code::BadDescriptor);
}

TEST_F(Statements, ExecutionCountsTheRowsChanged) {
  for (const auto& [sql, count] : {std::pair{"insert into t values (1, 'x'), (2, 'y'), (3, 'z')", 3},
                                   {"create index i on t(a)", 0},
                                   {"update t set b = 'w' where a > 1", 2},
                                   {"delete from t where a = 9", 0},
                                   {"delete from t", 3}}) {
    EXPECT_EQ(client.Execute(sql), 0) << sql;
    EXPECT_EQ(client.GetCount(), count) << sql;
  }
  EXPECT_EQ(Statement(client, "select a from t").Execute(), Failed(Code::NoRow));
  EXPECT_EQ(Statement(client, "delete from t").Open(), Code::NoResultSet);
}

TEST_F(Statements, AChangeWhoseOutputCannotBeGivenIsTakenBack) {
  Statement insert(client, "insert into t(a) values (?) returning a + a");
  EXPECT_EQ(insert.Execute({INT32_MAX}), Failed(Code::Conversion));
  EXPECT_EQ(insert.Execute({2}), "4");
  EXPECT_EQ(client.GetCount(), 1);
  EXPECT_EQ(Select("select a from t"), "2");
}

TEST_F(Statements, DescribeCountsWhatDoesNotFitAndRunsNothing) {
  Statement query(client, "select * from t");
  const Descriptor one({Host()});
  EXPECT_EQ(
      client.Call(ENTRY(dbpp_describe), nullptr, nullptr, &query.number, one.Get(), esql::Describe::Probe),
      0);
  EXPECT_EQ(one.Get()->sqld, 2);
  EXPECT_NE(client.GetCount(), 0);

  Statement insert(client, "insert into t values (1, 'x')");
  EXPECT_THAT(insert.Describe(esql::Describe::Probe), IsEmpty());
  EXPECT_NE(client.GetCount(), 0);
  EXPECT_EQ(Select("select count(*) from t"), "0");
}

TEST_F(Statements, ANumberIsTakenWhenItIsFreeAndNeverTwice) {
  const auto prepare = [&](esql::StatementNumber number) {
    EXPECT_EQ(client.Call(ENTRY(dbpp_prepare), nullptr, nullptr, &number, "select 1", nullptr, 1), 0);
    return number;
  };
  const auto drop = [&](esql::StatementNumber number) {
    return client.Call(ENTRY(dbpp_dropstmt), nullptr, nullptr, &number);
  };
  EXPECT_EQ(prepare(7), 7);
  EXPECT_EQ(prepare(7), 1);
  EXPECT_EQ(prepare(0), 2);
  EXPECT_EQ(drop(7), 0);
  for (const int number : {7, 0, -1, 999}) EXPECT_EQ(drop(number), Code::UnknownStatement);
  EXPECT_EQ(client.Call(ENTRY(dbpp_dropstmt), nullptr, nullptr, nullptr), Code::UnknownStatement);
}

TEST_F(Statements, APreparedStatementFollowsAnotherConnectionsChangeOfSchema) {
  Statement insert(client, "insert into t values (?, ?)");
  Statement query(client, "select a + a x from t");
  Client other;
  other.Open();
  const auto redefine = [&](const std::string& columns) {
    client.Commit();
    other.Execute("drop table t");
    ASSERT_EQ(other.Execute("create table t(" + columns + ")"), 0);
    other.Commit();
  };
  redefine("a varchar(2), b varchar(9)");
  EXPECT_EQ(insert.Execute({"1", "now fits"}), "");
  EXPECT_EQ(query.Execute(), "11");
  redefine("a int, b varchar(1)");
  EXPECT_EQ(insert.Execute({1, "ab"}), Failed(Code::TooLong));
  redefine("c int");
  EXPECT_EQ(query.Execute(), Failed(Code::NotFound));
}

TEST_F(Statements, TransactionsCanBeControlledInSql) {
  for (const char* sql :
       {"begin transaction", "insert into t(a) values (1)", "commit work", "savepoint s",
        "insert into t(a) values (2)", "release s", "rollback", "insert into t(a) values (3)", "savepoint s",
        "insert into t(a) values (4)", "rollback to s", "commit", "vacuum"})
    ASSERT_EQ(client.Execute(sql), 0) << sql;
  EXPECT_EQ(Select("select a from t"), "1;3");
}

TEST_F(Statements, AMessageReachesTheClientWithItsType) {
  static std::vector<std::string> heard;
  heard.clear();
  client.Register<esql::MessageCallback>(
      esql::Callback::Message,
      [](esql::Tsqlca*, esql::MessageType type, std::int32_t, std::uint16_t length, const char* text) {
        heard.push_back(std::to_string(static_cast<int>(type)) + " " + std::string(text, length));
      });
  Given({"create procedure tell(n int) begin message 'row ', n + 1, null type status to client; end"});
  EXPECT_EQ(Execute("message 'caf\xE9 ' + ? to client", {"noir"}), 0);
  EXPECT_EQ(Execute("call tell(6)"), 0);
  EXPECT_THAT(heard, ElementsAre("0 caf\xE9 noir", "3 row 7"));
}

TEST_F(Statements, AMistakenGrantDoesNotShowThePassword) {
  for (const std::string rest : {"identified by open sesame", "identified sesame", "identified by 'sesame"}) {
    EXPECT_EQ(client.Execute("grant connect to bob " + rest), Code::Syntax);
    EXPECT_THAT(client.GetMessage(), ::testing::Not(::testing::HasSubstr("sesame")));
  }
}

TEST_F(Statements, ATemporaryTableHidesAStoredOneUntilItIsDropped) {
  Given({"create view v as select b from t", "create temporary table t(d date)",
         "insert into t values ('2001-02-03')"});
  EXPECT_THAT(Statement(client, "select * from v").Describe(), ElementsAre("b 448 5?"))
      << "but not from a stored view";
  EXPECT_THAT(Statement(client, "select * from t").Describe(), ElementsAre("d 384 4?"));
  Given({"drop table t"});
  EXPECT_THAT(Statement(client, "select * from t").Describe(), ElementsAre("a 496 4?", "b 448 5?"));
}

}  // namespace
}  // namespace test
