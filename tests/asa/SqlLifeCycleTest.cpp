/// Preparing, opening, executing and releasing: the client calls, the commits and the events.

#include <functional>

#include "tests/asa/SqlFixture.h"

namespace kestrune {
namespace {

using test::ClientSpy;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using vcl::Variant;

constexpr char kNumbers[] = "select * from numbers order by id";

class SqlCallForms : public testing::WithParamInterface<int>, public test::SqlFixture {
 protected:
  SqlCallForms() : SqlFixture(GetParam()) {}

  /// A call as the spy records it for this library version.
  static std::string Call(std::string_view name, std::string_view arguments) {
    const char* minfo = GetParam() >= 7 ? "" : GetParam() == 6 ? "minfo6, " : "minfo4, ";
    return vcl::Format("dbpp_%s(%s%s)", {name, minfo, arguments});
  }

  static std::string PrepareCall(std::string_view number, std::string_view text) {
    const std::string head = vcl::Format("nil, ZEL, %s, %s, ", {number, text});
    if (GetParam() >= 12) return Call("prepare_describe_12", head + "nil, nil, 1, 0, 0");
    return GetParam() >= 7 ? Call("prepare_describe", head + "nil, nil, 1, 0")
                           : Call("prepare", head + "nil, 1");
  }
};

TEST_P(SqlCallForms, AQueryAndItsChanges) {
  CreateNumbers(2);
  spy.Clear();
  ASSERT_TRUE(sql.OpenWrite(kNumbers));
  sql.SetFieldValue("note", "new");
  ASSERT_TRUE(sql.Modify());
  ASSERT_TRUE(sql.Delete());
  ASSERT_TRUE(sql.Append());
  sql.Unprepare();

  const std::string commit = Call("commit", "nil");
  const auto describe = [](int kind) {
    return Call("describe", vcl::Format("nil, ZEL, #1, sqlda, %d", {kind}));
  };
  EXPECT_THAT(
      spy.Calls(),
      ElementsAre(PrepareCall("#0", kNumbers), describe(9), describe(1), describe(1), describe(2),
                  describe(2), Call("declare", "ZEL-1, nil, ZEL, #1, 4096"),
                  Call("open", "ZEL-1, nil, ZEL, #1, sqlda, 0, 0, 4096"),
                  Call("fetch_array", "ZEL-1, 1, 1, sqlda, nil, 0, 1"), Call("update", "ZEL-1, sqlda"),
                  commit, Call("delete", "ZEL-1, nil, nil"), commit, Call("put_into", "ZEL-1, sqlda, sqlda"),
                  commit, Call("close", "ZEL-1"), commit, Call("dropstmt", "nil, ZEL, #1")));
}

TEST_P(SqlCallForms, StatementsWithoutACursor) {
  CreateNumbers(3);
  ASSERT_TRUE(sql.PrepareExecute("delete from numbers"));
  sql.Unprepare();
  spy.Clear();
  ASSERT_TRUE(sql.Execute("delete from numbers where id = ?", {1}));
  EXPECT_EQ(sql.GetRowsProcessed(), 1);
  ASSERT_TRUE(sql.ExecuteImmediate("delete from numbers"));
  EXPECT_EQ(sql.GetRowsProcessed(), 2);

  // Above version 5 the number that was dropped serves again.
  const auto describe = [](const char* kind) {
    return testing::AllOf(testing::StartsWith("dbpp_describe("), EndsWith(kind));
  };
  EXPECT_THAT(
      spy.Calls(),
      ElementsAre(PrepareCall(GetParam() > 5 ? "#1" : "#0", "delete from numbers where id = ?"),
                  describe("2)"), describe("2)"), describe("1)"),
                  testing::MatchesRegex(R"(dbpp_execute_into\((minfo., )?nil, ZEL, #., sqlda, nil\))"),
                  Call("commit", "nil"), Call("execute_imm", "delete from numbers, 2"),
                  Call("commit", "nil")));
}

INSTANTIATE_TEST_SUITE_P(Version, SqlCallForms, testing::Values(4, 5, 6, 9, 11, 12),
                         testing::PrintToStringParamName());

class SqlLifeCycle : public test::SqlFixture {
 protected:
  SqlLifeCycle() {
    CreateNumbers(3);
    spy.Clear();
  }

  Variant Count() { return db.Value("select count(*) from numbers"); }
};

TEST_F(SqlLifeCycle, TheOpenAsksForItsCursorTypeAndIsolation) {
  const std::tuple<TAsaCursorType, TAsaTransIsolation, bool, const char*> cases[] = {
      {actDynamicScroll, atUnchanged, true, ", 0, 0, 2)"},
      {actNoScroll, atUnchanged, true, ", 0, 0, 6)"},
      {actFixedScroll, atReadUncommitted, true, ", 0, 0, 194)"},
      {actUnique, atReadCommitted, false, ", 0, 1, 6208)"},
      {actInsensitive, atSerializable, false, ", 0, 3, 5184)"},
  };
  for (const auto& [type, isolation, readOnly, arguments] : cases) {
    sql.SetCursorType(type);
    sql.SetTransIsolation(isolation);
    ASSERT_TRUE(sql.Open(kNumbers, {}, readOnly));
    EXPECT_THAT(spy.Calls("dbpp_open").back(), EndsWith(arguments));
  }
  EXPECT_EQ(spy.Calls("dbpp_describe_cursor").size(), 2);
}

TEST_F(SqlLifeCycle, OpeningAgainNeitherPreparesNorBinds) {
  ASSERT_TRUE(sql.OpenRead("select id from numbers where id = ?", {1}));
  spy.Clear();
  ASSERT_TRUE(sql.OpenReadPrepared({2}));
  EXPECT_EQ(Field(0), Variant(2));
  EXPECT_THAT(spy.Names(),
              ElementsAre("dbpp_close", "dbpp_commit", "dbpp_declare", "dbpp_open", "dbpp_fetch_array"));
}

TEST_F(SqlLifeCycle, NothingIsCommittedInATransactionOrWithoutAutoCommit) {
  const auto change = [&] {
    spy.Clear();
    EXPECT_TRUE(sql.OpenWrite(kNumbers) && sql.Delete() && sql.Execute("delete from numbers where id = 1") &&
                sql.ExecuteImmediate("delete from numbers"));
    sql.Close();
    EXPECT_THAT(spy.Calls("dbpp_commit"), IsEmpty());
    session->Rollback();
    EXPECT_EQ(Count(), Variant(3));
  };
  session->StartTransaction();
  change();
  session->SetAutoCommit(false);
  change();
}

TEST_F(SqlLifeCycle, AFailedCommitIsRolledBackAndFailsTheChange) {
  spy.Fail("dbpp_commit");
  EXPECT_FALSE(sql.ExecuteImmediate("delete from numbers"));
  EXPECT_EQ(sql.GetLastError(), "Error -9999: Injected failure (99999)");
  EXPECT_THAT(spy.Names(), ElementsAre("dbpp_execute_imm", "dbpp_commit", "dbpp_rollback"));
  EXPECT_EQ(session->GetClient().SqlCode(), ClientSpy::kError);
  session->Commit();
  EXPECT_EQ(Count(), Variant(3));

  // It counts for more than a warning, and for less than the statement's own error.
  for (const auto& [own, reported] : {std::pair(0, -2), {106, -2}, {-1, -1}}) {
    if (own != 0) spy.Fail("dbpp_execute_into", own);
    spy.Fail("dbpp_commit", -2);
    EXPECT_FALSE(sql.Execute("delete from numbers"));
    EXPECT_EQ(sql.GetLastErrorCode(), reported);
  }
}

TEST_F(SqlLifeCycle, ACommitThatFailsAsTheCursorClosesIsReportedOnEveryPathAndRaisedUnlessItIsARelease) {
  const std::string orphan = db.CreateOrphanInsert();
  int errors = 0;
  session->OnError = [&](vcl::TObject*) { ++errors; };

  ASSERT_TRUE(sql.OpenRead(orphan));
  EXPECT_EQ(Field("id"), Variant(4));
  EXPECT_FALSE(sql.Close());
  EXPECT_EQ(sql.GetLastError(), "Error -1042: FOREIGN KEY constraint failed (23503)");
  EXPECT_EQ(errors, 1);
  EXPECT_THAT(spy.Names(), testing::IsSupersetOf({"dbpp_commit", "dbpp_rollback"}));

  // An open or a prepare that closes such a cursor fails with it, and goes no further.
  const auto orphanAgain = [&] { return sql.OpenRead(orphan); };
  const std::function<bool()> reopens[] = {
      [&] { return sql.Close(); },
      orphanAgain,
      [&] { return sql.OpenRead("select 1"); },
      [&] { return sql.OpenReadPrepared({}); },
      [&] { return sql.Prepare("select 1"); },
      [&] { return sql.PrepareOpen("select 1"); },
  };
  for (const bool wantExceptions : {false, true}) {
    sql.SetWantExceptions(wantExceptions);
    for (const auto& reopen : reopens) {
      ASSERT_TRUE(orphanAgain());
      const int before = errors;
      if (wantExceptions)
        EXPECT_RAISES(reopen(), EAsaException, "FOREIGN KEY");
      else
        EXPECT_FALSE(reopen());
      EXPECT_EQ(sql.GetLastErrorCode(), -1042);
      EXPECT_FALSE(sql.GetOpened());
      EXPECT_EQ(errors, before + 1);
    }
  }

  // A release reports it as well, but goes on regardless and raises nothing.
  const std::function<void()> releases[] = {
      [&] { sql.Unprepare(); },
      [&] { sql.UnprepareOpen(); },
      [&] { sql.SetSession(nullptr); },
      [&] { session->Close(); },
  };
  for (const auto& release : releases) {
    ASSERT_TRUE(orphanAgain());
    const int before = errors;
    EXPECT_NO_THROW(release());
    EXPECT_EQ(session->GetLastError(), "Error -1042: FOREIGN KEY constraint failed (23503)");
    EXPECT_FALSE(sql.GetOpened());
    EXPECT_EQ(errors, before + 1);
    sql.SetSession(session.get());
    session->Open();
  }
  {
    TAsaSQL destroyed;
    destroyed.SetSession(session.get());
    destroyed.SetWantExceptions(true);
    ASSERT_TRUE(destroyed.OpenRead(orphan));
  }
  EXPECT_EQ(session->GetLastErrorCode(), -1042);
  EXPECT_EQ(errors, 18);
  EXPECT_EQ(db.Value("select count(*) from children"), Variant(0));
}

TEST_F(SqlLifeCycle, ATextWithAZeroCharacterIsRefusedBeforeTheLibrarySeesIt) {
  using namespace std::string_literals;
  const std::string cut = "delete from numbers\0 where id = 2"s;
  const std::function<bool()> operations[] = {
      [&] { return sql.Execute(cut); },     [&] { return sql.ExecuteImmediate(cut); },
      [&] { return sql.OpenRead(cut); },    [&] { return sql.Open(cut, {}, false); },
      [&] { return sql.Describe(cut); },    [&] { return sql.Prepare(cut); },
      [&] { return sql.PrepareOpen(cut); }, [&] { return sql.PrepareExecute(cut); },
  };
  for (const auto& operation : operations) {
    EXPECT_RAISES(operation(), EVeluneException, "The statement contains a zero character");
    EXPECT_EQ(sql.GetLastErrorCode(), 0);
    EXPECT_EQ(session->GetLastStatement(), cut);
  }
  EXPECT_THAT(spy.Calls(), IsEmpty());
  EXPECT_EQ(Count(), Variant(3));
}

TEST_F(SqlLifeCycle, AWarningFailsAnExecutionButNotAnOpenAndNeverRaises) {
  sql.SetWantExceptions(true);
  spy.Fail("dbpp_execute_into", 106);
  EXPECT_FALSE(sql.Execute("delete from numbers"));
  EXPECT_EQ(sql.GetLastError(), "Warning: Injected failure (99999)");

  spy.Hooks.dbpp_open = [&](esql::Tsqlca* sqlca, auto... args) {
    spy.Real.dbpp_open(sqlca, args...);
    sqlca->sqlcode = 106;
  };
  EXPECT_TRUE(sql.Open(kNumbers, {}, true));
  EXPECT_EQ(sql.GetLastErrorCode(), 106);
}

TEST_F(SqlLifeCycle, AFailedPrepareLeavesNothingPreparedAndItsNumberFree) {
  EXPECT_FALSE(sql.Prepare("select from"));
  for (int nth = 1; nth <= 3; ++nth) {
    spy.Fail("dbpp_describe", ClientSpy::kError, nth);
    EXPECT_FALSE(sql.Prepare(kNumbers));
    EXPECT_EQ(sql.GetLastErrorCode(), ClientSpy::kError);
    EXPECT_FALSE(sql.GetIsPreparedOpen() || sql.GetIsPreparedExecute());
  }
  EXPECT_THAT(spy.Calls("dbpp_dropstmt"), testing::AllOf(testing::SizeIs(3), testing::Each(EndsWith("#1)"))));
}

TEST_F(SqlLifeCycle, ASharedStatementIsDroppedOnceAndNeverRunUnderAnotherOnesNumber) {
  TAsaSQL other;
  other.SetSession(session.get());

  ASSERT_TRUE(sql.Prepare("insert into numbers(id) values (?)"));
  ASSERT_TRUE(sql.ExecutePrepared({10}));
  sql.UnprepareOpen();
  ASSERT_TRUE(other.PrepareExecute("delete from numbers where id < ?"));
  EXPECT_THAT(spy.Calls("dbpp_dropstmt"), ElementsAre(EndsWith("#1)")));
  ASSERT_TRUE(sql.ExecutePrepared({11}));
  EXPECT_EQ(Count(), Variant(5));

  // The cursor side outlives the execute side, closed and open.
  for (const bool open : {false, true}) {
    ASSERT_TRUE(sql.Prepare(kNumbers) && sql.OpenReadPrepared());
    if (!open) sql.Close();
    ASSERT_TRUE(sql.Execute("update numbers set note = 'x'"));
    ASSERT_TRUE(other.OpenRead("select 99"));
    ASSERT_TRUE(open || sql.OpenReadPrepared());
    ASSERT_TRUE(sql.Last());
    EXPECT_EQ(Field(0), Variant(11));
    other.Unprepare();
  }
  sql.Unprepare();
  EXPECT_EQ(spy.Calls("dbpp_dropstmt").size(), spy.Calls("dbpp_prepare").size());
}

TEST_F(SqlLifeCycle, EventsFireInOrderAndNotWhileTheStatementIsDestroyed) {
  std::string events;
  {
    TAsaSQL query;
    query.SetSession(session.get());
    const auto note = [&](const char* name) { return [&events, name](vcl::TObject*) { events += name; }; };
    query.AfterPrepare = note("prepared ");
    query.BeforeOpen = note("opening ");
    query.AfterOpen = note("opened ");
    query.BeforeClose = note("closing ");
    query.AfterClose = note("closed ");
    query.AfterUnprepare = note("unprepared ");

    ASSERT_TRUE(query.Prepare(kNumbers) && query.OpenReadPrepared());
    query.Unprepare();
    EXPECT_EQ(std::exchange(events, ""), "prepared opening opened closing closed unprepared ");
    ASSERT_TRUE(query.Execute("delete from numbers where id = 0"));
    query.Unprepare();
    EXPECT_EQ(std::exchange(events, ""), "prepared unprepared ");
    spy.Fail("dbpp_declare");
    EXPECT_FALSE(query.OpenRead(kNumbers) || query.GetOpened());
    ASSERT_TRUE(query.OpenRead(kNumbers));
    spy.Clear();
    spy.Fail("dbpp_close");  // Closing takes no notice of that.
  }
  EXPECT_EQ(events, "prepared opening opening opened ");
  EXPECT_THAT(spy.Names(), ElementsAre("dbpp_close", "dbpp_commit", "dbpp_dropstmt"));
}

TEST_F(SqlLifeCycle, FollowsItsSessionToAnotherLibraryAndOutlivesIt) {
  ASSERT_TRUE(sql.OpenRead(kNumbers));
  session->Close();
  session->SetLibraryFile("dblib7.dll");
  session->Open();
  spy.Clear();
  EXPECT_TRUE(sql.OpenRead(kNumbers));
  EXPECT_THAT(spy.Calls(), IsEmpty());

  session.reset();
  EXPECT_FALSE(sql.GetOpened());
  EXPECT_RAISES(sql.ExecuteImmediate("delete from numbers"), EVeluneException, "not linked to a session");
}

TEST_F(SqlLifeCycle, AMissingEntryPointRaisesWhenItIsNeeded) {
  spy.Omit("dbpp_explain");
  session = db.Connect(ClientSpy::File());
  sql.SetSession(session.get());
  ASSERT_TRUE(sql.OpenRead(kNumbers));
  EXPECT_RAISES(sql.Explain(), EVeluneException, "Function not supported by this version");
}

}  // namespace
}  // namespace kestrune
