/// Failed client calls, lost connections, and handlers that act in the middle of an operation.

#include "tests/asa/SqlFixture.h"

namespace kestrune {
namespace {

using esql::Code::ConnectionTerminated;
using test::ClientSpy;
using test::Pattern;
using testing::ElementsAre;
using vcl::Variant;

constexpr char kItems[] = "select * from items order by id";

class SqlFailure : public test::SqlFixture {
 protected:
  SqlFailure() {
    db.Run("create table items(id integer primary key, data long binary)");
    Refill();
  }

  void Refill() {
    db.Run("delete from items");
    db.Run("insert into items values (1, x'01'), (2, x'02'), (3, x'03')");
  }

  bool Holds(int id, const vcl::TBytes& data) {
    return db.Value("select data from items where id = ?", {id}) == Variant(data);
  }

  /// Runs every kind of operation until one fails. Whatever succeeds must be right, and in the file.
  bool Work() {
    const vcl::TBytes large = Pattern(40'000);
    if (!sql.OpenRead("select id from items where data <> ? order by id", {large})) return false;
    if (!sql.Last() || !sql.MoveTo(2) || !sql.Prev()) return false;
    EXPECT_EQ(Field(0), Variant(2));

    if (!sql.Execute("update items set data = ? where id = 1", {large})) return false;
    EXPECT_TRUE(Holds(1, large));

    if (!sql.OpenWrite(kItems)) return false;
    sql.SetFieldValue("id", 4);
    if (!sql.Append()) return false;
    EXPECT_TRUE(Holds(4, large));

    if (!sql.Next() || !sql.Lock()) return false;
    sql.SetFieldValue("data", Pattern(5));
    if (!sql.Modify()) return false;
    EXPECT_TRUE(Holds(2, Pattern(5)));

    if (!sql.Next() || !sql.Delete()) return false;
    EXPECT_EQ(db.Value("select sum(id) from items"), Variant(1 + 2 + 4LL));

    if (!sql.Execute("call measure(?, ?)", {large})) return false;
    EXPECT_EQ(sql.GetOutVar("size"), Variant(40'000));

    if (!sql.OpenRead("call two_sets()") || !sql.Resume()) return false;
    EXPECT_EQ(Field("second"), Variant(2));
    return true;
  }
};

class SqlFailureSweep : public SqlFailure, public testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(SqlFailureSweep, EndsInTheRightResultOrAnErrorAndLeavesEverythingUsable) {
  const auto [code, raising] = GetParam();
  db.Run(
      "create procedure measure(in data long binary, out size integer) begin set size = length(data); end");
  db.Run("create procedure two_sets() begin select 1 as first; select 2 as second; end");
  sql.SetWantExceptions(raising);

  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    spy.Clear();
    spy.FailRequest(nth, code);
    int reported = 0;
    try {
      if (!Work()) {
        ASSERT_FALSE(raising) << sql.GetLastError();
        reported = sql.GetLastErrorCode();
        ASSERT_LT(reported, 0);
      }
    } catch (const EAsaException& error) {
      ASSERT_TRUE(raising) << error.what();
      reported = error.GetErrorCode();
      ASSERT_EQ(sql.GetLastErrorCode(), reported);
    }
    if (spy.Disarm()) {
      EXPECT_EQ(reported, 0);
      EXPECT_GT(nth, 100);
      break;
    }
    if (code == ConnectionTerminated) {
      // A loss that a clean-up call met is reported by the next call, as there being no connection.
      EXPECT_THAT(reported, testing::AnyOf(code, esql::Code::NotConnected));
      EXPECT_FALSE(session->GetConnected() || sql.GetIsPreparedOpen() || sql.GetIsPreparedExecute());
      session->Open();
    } else {
      EXPECT_THAT(reported, testing::AnyOf(code, 0));
      sql.Close();
    }
    Refill();
    ASSERT_TRUE(Work()) << sql.GetLastError();
    sql.Unprepare();
    ASSERT_EQ(spy.Calls("alloc_sqlda").size(), spy.Calls("free_").size());
    Refill();
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, SqlFailureSweep,
                         testing::Combine(testing::Values(ClientSpy::kError, ConnectionTerminated),
                                          testing::Bool()));

TEST_F(SqlFailure, AVariableIsDroppedThoughTheFirstTryFailsAndReportedWhenItStays) {
  const auto update = [&] { return sql.Execute("update items set data = ?", {Pattern(40'000)}); };
  spy.Fail("dbpp_execute_imm(drop", esql::Code::Interrupted);
  EXPECT_TRUE(update());
  EXPECT_TRUE(update());

  spy.Fail("dbpp_execute_imm(drop", ClientSpy::kError, 1);
  spy.Fail("dbpp_execute_imm(drop", ClientSpy::kError, 2);
  EXPECT_FALSE(sql.OpenRead("select id from items where data = ?", {Pattern(40'000)}) || sql.GetOpened());
  EXPECT_EQ(sql.GetLastErrorCode(), ClientSpy::kError);
  EXPECT_EQ(spy.Names().back(), "dbpp_close");
}

TEST_F(SqlFailure, AnOperationReportsItsErrorOnceWhenItHasCleanedUp) {
  const vcl::TBytes large = Pattern(40'000);
  const std::tuple<const char*, int, std::function<bool()>> cases[] = {
      {"dbpp_execute_into", 3,
       [&] { return sql.Execute("update items set data = ? where id = 1", {large}); }},
      {"dbpp_open", 1, [&] { return sql.OpenRead("select id from items where data <> ?", {large}); }},
      {"dbpp_fetch_array", 2, [&] { return sql.OpenRead(kItems) && sql.Next() && sql.Next(); }},
      {"dbpp_update", 1,
       [&] {
         sql.OpenWrite(kItems);
         sql.SetFieldValue("data", large);
         return sql.Modify();
       }},
  };
  for (const int code : {ClientSpy::kError, int{ConnectionTerminated}}) {
    for (const auto& [call, nth, operation] : cases) {
      SCOPED_TRACE(vcl::Format("%s, code %d", {call, code}));
      // The handler that runs last finds the operation done: no client call follows it.
      int errors = 0;
      std::vector<std::size_t> requestsAtReport;
      session->OnError = [&](vcl::TObject*) {
        ++errors;
        if (code != ConnectionTerminated) requestsAtReport.push_back(spy.Calls().size());
      };
      session->OnConnectionTerminated = [&](vcl::TObject*) {
        requestsAtReport.push_back(spy.Calls().size());
      };
      spy.Clear();
      spy.Fail(call, code, nth);
      EXPECT_FALSE(operation());
      EXPECT_EQ(sql.GetLastErrorCode(), code);
      EXPECT_EQ(errors, 1);
      EXPECT_THAT(requestsAtReport, ElementsAre(spy.Calls().size()));

      session->OnError = session->OnConnectionTerminated = nullptr;
      if (!session->GetConnected()) session->Open();
      sql.Close();
      Refill();
    }
  }
}

TEST_F(SqlFailure, ErrorHandlersMayReconnectAndUseTheStatementThatFailed) {
  const auto reuse = [&](vcl::TObject*) {
    session->Open();
    EXPECT_TRUE(sql.OpenRead("select 'handler', ?", {Pattern(40'000)}));
  };
  const auto modify = [&] {
    EXPECT_TRUE(sql.OpenWrite(kItems));
    sql.SetFieldValue("data", Pattern(5));
    return sql.Modify();
  };

  for (const int code : {ClientSpy::kError, int{ConnectionTerminated}}) {
    session->OnError = session->OnConnectionTerminated = nullptr;
    (code == ConnectionTerminated ? session->OnConnectionTerminated : session->OnError) = reuse;
    for (const char* call : {"dbpp_execute_into", "dbpp_update", "dbpp_commit"}) {
      sql.Close();
      spy.Fail(call, code);
      EXPECT_FALSE(modify());
      EXPECT_EQ(sql.GetLastErrorCode(), code) << call;
      EXPECT_EQ(Field(0), Variant("handler"));
      EXPECT_TRUE(Holds(1, {std::byte{1}}));
    }
  }
}

TEST_F(SqlFailure, ACallbacksExceptionIsRaisedOnceTheOperationIsInOrder) {
  int requestsToGo = 0;
  session->Close();
  session->OnServerFinish = [&](vcl::TObject*) {
    if (--requestsToGo == 0) throw vcl::EAbort();
  };
  session->Open();
  const auto work = [&] {
    sql.Unprepare();
    return sql.Execute("update items set data = ?", {Pattern(40'000)}) && sql.OpenWrite(kItems) && sql.Next();
  };

  int raised = 0;
  for (int nth = 1; requestsToGo <= 0; ++nth) {
    requestsToGo = nth;
    try {
      EXPECT_TRUE(work());
    } catch (const vcl::EAbort&) {
      ++raised;
      Refill();  // Nothing uncommitted is left to hold the write lock.
      ASSERT_TRUE(work()) << nth << ": " << sql.GetLastError();
      EXPECT_EQ(Field("id"), Variant(2));
    }
  }
  EXPECT_GT(raised, 10);
  session->OnServerFinish = nullptr;
}

TEST_F(SqlFailure, AHandlerThatTakesTheStatementAwayEndsTheOpen) {
  const auto open = [&] { return sql.OpenRead("select id from items where data <> ?", {Pattern(40'000)}); };
  const vcl::TNotifyEvent actions[] = {[&](vcl::TObject*) { sql.Unprepare(); },
                                       [&](vcl::TObject*) { session->Close(); }};
  for (vcl::TNotifyEvent* event : {&sql.AfterPrepare, &sql.BeforeOpen}) {
    for (const vcl::TNotifyEvent& action : actions) {
      sql.Unprepare();
      *event = action;
      EXPECT_RAISES(open(), EAsaException, "The cursor is not prepared");
      *event = nullptr;
      session->Open();
      EXPECT_TRUE(open()) << sql.GetLastError();
    }
  }
}

TEST_F(SqlFailure, ReleaseHandlersCannotCloseTwiceOrKeepAStatementPastItsConnection) {
  ASSERT_TRUE(sql.OpenRead(kItems));
  sql.BeforeClose = [&](vcl::TObject*) { sql.Unprepare(); };
  sql.Close();
  EXPECT_EQ(spy.Calls("dbpp_close").size(), 1);

  sql.BeforeClose = nullptr;
  ASSERT_TRUE(sql.OpenRead(kItems));
  sql.AfterUnprepare = [&](vcl::TObject*) { sql.PrepareOpen(kItems); };
  session->Close();
  EXPECT_FALSE(sql.GetIsPreparedOpen());
}

}  // namespace
}  // namespace kestrune
