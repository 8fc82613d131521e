/// Procedures: their outputs and their result sets.

#include "tests/asa/SqlFixture.h"

namespace kestrune {
namespace {

using test::ClientSpy;
using test::Pattern;
using testing::ElementsAre;
using vcl::Null;
using vcl::Variant;

class SqlProcedure : public test::SqlFixture {
 protected:
  SqlProcedure() { db.Run("create table runs(n integer)"); }

  Variant Runs() { return db.Value("select count(*) from runs"); }
};

TEST_F(SqlProcedure, ValuesPassOverTheArgumentsThatOnlyReturn) {
  db.Run(
      "create procedure p(in a integer, out total integer, inout b integer) "
      "begin set total = a - b; set b = a; end");
  db.Run("create function twice(in a integer) returns integer begin return a * 2; end");

  ASSERT_TRUE(sql.OpenRead("select 1 as total"));
  ASSERT_TRUE(sql.Execute("call p(?, ?, ?)", {10, 3}));
  EXPECT_EQ(sql.GetVariablesExecOut().GetCount(), 2);
  EXPECT_THAT((std::vector{sql.GetOutVar("TOTAL"), sql.GetOutVar("b"), sql.GetOutVar(0)}),
              ElementsAre(7, 10, 7));

  ASSERT_TRUE(sql.Execute("? = call twice(?)", {21}));
  EXPECT_EQ(sql.GetOutVar("twice"), Variant(42));
  ASSERT_TRUE(sql.Execute("delete from runs"));
  EXPECT_EQ(sql.GetVariablesExecOut().GetCount(), 0);
}

TEST_F(SqlProcedure, AnOutputOfEveryTypeArrivesExactlyAndSoDoesNull) {
  const std::pair<const char*, std::vector<Variant>> cases[] = {
      {"bit", {true}},
      {"integer", {-5}},
      {"bigint", {(1LL << 53) + 1}},
      {"double", {0.1}},
      {"timestamp", {vcl::StrToDateTime("2024-02-29 18:30:00.250")}},
      {"varchar(4)", {"café", ""}},
      {"nvarchar(1)", {"😀"}},
      {"binary(3)", {Pattern(3)}},
      {"varbinary(6)", {Pattern(2), Pattern(1), Pattern(6)}},
      {"long varchar", {test::Repeated("x", 32766), "short"}},
      {"long nvarchar", {test::Repeated("λ", 10'000), "λ"}},
      {"long binary", {Pattern(32765), Pattern(300), Pattern(0)}},
  };
  for (const auto& c : cases) {
    const auto& [declared, values] = c;
    const std::string name = vcl::Format("echo%d", {&c - cases});
    db.Run(vcl::Format("create procedure %s(in i %s, out o %s) begin set o = i; end",
                       {name, declared, declared}));
    ASSERT_TRUE(sql.PrepareExecute(vcl::Format("call %s(?, ?)", {name})));
    for (const Variant& value : values) {
      ASSERT_TRUE(sql.ExecutePrepared({value})) << sql.GetLastError();
      EXPECT_TRUE(sql.GetOutVar("o") == value) << declared;
    }
    // A Null alone would be no value at all.
    ASSERT_TRUE(sql.ExecutePrepared({Variant(vcl::TVarArray{Null})})) << sql.GetLastError();
    EXPECT_EQ(sql.GetOutVar("o"), Variant(Null)) << declared;
  }
}

TEST_F(SqlProcedure, AnOutputLongerThanItsBufferFailsTheCall) {
  db.Run(
      "create procedure p(in i long binary, out o long binary) begin insert into runs values (1); set o = i; "
      "end");
  EXPECT_FALSE(sql.Execute("call p(?, ?)", {Pattern(32766)}));
  EXPECT_LT(sql.GetLastErrorCode(), 0);

  // A library that cuts it with no more than a warning.
  spy.Hooks.dbpp_execute_into = [&](esql::Tsqlca* sqlca, const char*, const char* program,
                                    esql::StatementNumber* statement, esql::Tsqlda* in, esql::Tsqlda* out) {
    spy.Real.dbpp_execute_into(sqlca, nullptr, program, statement, in, out);
    out->Entries()[0].SetIndicator(32767);
    sqlca->sqlcode = esql::Code::Truncated;
  };
  EXPECT_FALSE(sql.Execute("call p(?, ?)", {Pattern(10)}));
  EXPECT_EQ(sql.GetLastError(), "Error -20001: The value of output \"o\" is too long (22001)");
  session->Commit();
  EXPECT_EQ(Runs(), Variant(0));
}

TEST_F(SqlProcedure, OutputsWithLongNamesAreFoundOrTheCallFails) {
  const std::string name = test::Repeated("o", 127);
  db.Run(
      vcl::Format("create procedure p(out %s1 integer, out %s2 integer) begin set %s1 = 1; set %s2 = 2; end",
                  {name, name, name, name}));
  spy.Fail("dbpp_describe_names");
  EXPECT_FALSE(sql.Execute("call p(?, ?)"));
  EXPECT_EQ(sql.GetLastErrorCode(), ClientSpy::kError);

  ASSERT_TRUE(sql.Execute("call p(?, ?)"));
  EXPECT_THAT((std::vector{sql.GetOutVar(name + "1"), sql.GetOutVar(name + "2")}), ElementsAre(1, 2));
}

TEST_F(SqlProcedure, ResumeWalksTheResultSetsOfOneRun) {
  CreateNumbers(40);
  db.Run(
      "create procedure p(in below integer) begin insert into runs values (1); "
      "select id from numbers where id < below order by id; "
      "select id, note from numbers where id < 0; "
      "select cast('memo' as long varchar) as body, id from numbers order by id; end");
  ASSERT_TRUE(sql.PrepareOpen("call p(?)"));
  EXPECT_TRUE(sql.GetResumable());
  EXPECT_EQ(sql.GetFieldCount(), 0);

  for (int run = 1; run <= 2; ++run) {
    ASSERT_TRUE(sql.OpenReadPrepared({3}) && sql.Next());
    EXPECT_EQ(std::tuple(sql.GetFieldCount(), sql.GetRowCount(), Field("id")), std::tuple(1, 3, Variant(1)));

    EXPECT_FALSE(sql.Resume());
    EXPECT_TRUE(sql.GetStillInProc() && sql.GetEof());
    EXPECT_EQ(sql.GetFieldCount(), 2);

    ASSERT_TRUE(sql.Resume());
    EXPECT_EQ(std::tuple(sql.GetRowPos(), sql.GetRowCount(), Field("body")),
              std::tuple(0, 40, Variant("memo")));
    ASSERT_TRUE(sql.Last());
    EXPECT_EQ(std::pair(sql.GetRowPos(), Field("id")), std::pair(39, Variant(39)));

    EXPECT_FALSE(sql.Resume());
    EXPECT_EQ(sql.GetLastErrorCode(), esql::Code::NoResultSet);
    EXPECT_TRUE(sql.GetOpened() && !sql.GetStillInProc());
    EXPECT_EQ(Field("id"), Variant(39));
    sql.Close();
    EXPECT_EQ(Runs(), Variant(run));
  }

  ASSERT_TRUE(sql.OpenReadPrepared({3}));
  spy.Fail("dbpp_resume");
  EXPECT_FALSE(sql.Resume() || sql.GetStillInProc());
  EXPECT_EQ(sql.GetLastErrorCode(), ClientSpy::kError);
}

TEST_F(SqlProcedure, OpeningOneWithoutAResultSetRaisesAndLeavesACursorToClose) {
  db.Run("create procedure p() begin insert into runs values (1); end");
  ASSERT_TRUE(sql.PrepareOpen("call p()"));
  EXPECT_FALSE(sql.GetResumable());
  sql.SetResumable(true);
  EXPECT_RAISES(sql.OpenReadPrepared(), EAsaException, "The statement doesn't return a result-set");
  EXPECT_TRUE(sql.GetOpened() && !sql.GetStillInProc());
  sql.Close();
  EXPECT_EQ(Runs(), Variant(1));
}

class SqlProcedureOnVersion5 : public test::SqlFixture {
 protected:
  SqlProcedureOnVersion5() : SqlFixture(5) {}
};

TEST_F(SqlProcedureOnVersion5, IsDescribedAfterTheOpenButNotCalledResumable) {
  db.Run("create procedure p() begin select 7 as n; end");
  ASSERT_TRUE(sql.OpenRead("call p()"));
  EXPECT_EQ(Field("n"), Variant(7));
  EXPECT_FALSE(sql.GetResumable());
}

}  // namespace
}  // namespace kestrune
