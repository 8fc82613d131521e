#include "tests/asa/SessionFixture.h"

namespace test {
namespace {

using namespace kestrune;
using testing::ElementsAre;
namespace Code = esql::Code;

struct AsaErrors : testing::Test, SpiedSession {
  AsaErrors() {
    const auto note = [this](const char* name) {
      return [=, this](vcl::TObject*) { events.emplace_back(name); };
    };
    session.OnError = note("error");
    session.BeforeDisconnect = note("before");
    session.AfterDisconnect = note("after");
    session.OnConnectionTerminated = note("terminated");
    session.Open();
  }

  /// A request that ends with this code.
  bool Request(int code) {
    spy.Fail("db_time_change", code);
    return session.TimeChange();
  }

  Texts events;
};

TEST_F(AsaErrors, OnlyNegativeCodesFireAndRaise) {
  session.SetWantExceptions(true);
  EXPECT_FALSE(Request(Code::NoRow));
  EXPECT_EQ(session.GetLastError(), "Warning: Injected failure (99999)");
  EXPECT_TRUE(Request(Code::OkWithNotice));
  EXPECT_EQ(session.GetLastError(), "");
  EXPECT_EQ(session.GetLastErrorCode(), Code::OkWithNotice);
  EXPECT_THAT(events, testing::IsEmpty());

  EXPECT_THAT([&] { Request(-7); },
              testing::Throws<EAsaException>(testing::Property(&EAsaException::GetErrorCode, -7)));
  EXPECT_EQ(session.GetLastError(), "Error -7: Injected failure (99999)");
  session.SetWantExceptions(false);
  EXPECT_FALSE(Request(-7));
  EXPECT_THAT(events, ElementsAre("error", "error"));
}

TEST_F(AsaErrors, AMessageMayFillItsBufferAndComeInTheOemCodePage) {
  spy.Hooks.sqlerror_message = [](esql::Tsqlca*, char* buffer, int size) {
    std::fill_n(buffer, size, '\x82');
  };
  session.SetOEMConvert(true);
  Request(1);
  std::string message;
  for (int i = 0; i < 512; ++i) message += "é";
  EXPECT_EQ(session.GetLastError(), "Warning: " + message + " (99999)");
}

TEST_F(AsaErrors, APushedResultOutlastsTheCleanUp) {
  const auto pushAndCleanUp = [&](int code) {
    spy.Fail("db_time_change", code);
    session.GetClient().db_time_change();
    session.CheckPushError();
    session.Commit();
  };
  pushAndCleanUp(Code::OkWithNotice);
  EXPECT_FALSE(session.CheckPopError(true));
  pushAndCleanUp(-7);
  EXPECT_FALSE(session.CheckPopError(false));
  EXPECT_RAISES(session.CheckPopError(true), EAsaException, "Error -7: Injected failure (99999)");
  pushAndCleanUp(0);
  EXPECT_TRUE(session.CheckPopError(true));
}

TEST_F(AsaErrors, AHandlerMayRewordTheErrorButItsOwnCallsDoNotHideIt) {
  session.OnError = [&](vcl::TObject*) { session.Rollback(); };
  EXPECT_FALSE(Request(-7));
  EXPECT_EQ(session.GetLastErrorCode(), -7);
  EXPECT_EQ(session.GetClient().SqlCode(), -7);

  session.OnError = [&](vcl::TObject*) { session.SetLastError("Try later"); };
  session.SetWantExceptions(true);
  EXPECT_RAISES(Request(-7), EAsaException, "Try later");
}

TEST_F(AsaErrors, ALostConnectionClosesTheSessionOnce) {
  for (const int code : {Code::NotConnected, Code::ConnectionTerminated}) {
    session.Open();
    TAsaSQL query;
    query.SetSession(&session);
    ASSERT_TRUE(query.OpenRead("select 1"));
    events.clear();
    EXPECT_FALSE(Request(code));
    EXPECT_THAT(events, ElementsAre("error", "before", "after", "terminated"));
    EXPECT_EQ(session.GetLastError(), "Error " + std::to_string(code) + ": Injected failure");
    EXPECT_FALSE(session.GetConnected() || query.GetIsPreparedOpen());
  }
  events.clear();
  Request(Code::NotConnected);
  EXPECT_THAT(events, ElementsAre("error"));
  EXPECT_EQ(session.GetLastError(), "Error -101: Injected failure (99999)");
}

TEST_F(AsaErrors, ALostConnectionIsReportedWhateverTheHandlersDo) {
  const ShownErrors shown;
  session.SetWantExceptions(true);
  session.OnError = {};
  session.BeforeDisconnect = [&](vcl::TObject*) { session.Commit(); };
  session.OnConnectionTerminated = [&](vcl::TObject*) {
    EXPECT_EQ(session.GetLastErrorCode(), Code::ConnectionTerminated);
    session.Open();
  };
  EXPECT_RAISES(Request(Code::ConnectionTerminated), EAsaException, "Error -308: Injected failure");
  EXPECT_THAT(shown.texts, ElementsAre(testing::StartsWith("Error -101")));
  EXPECT_THAT(events, ElementsAre("after"));
  EXPECT_TRUE(session.TimeChange() && session.GetConnected());
}

TEST_F(AsaErrors, AFailedCommitEndsTheTransactionUnlessItRaises) {
  for (const bool raise : {false, true}) {
    session.SetWantExceptions(raise);
    session.StartTransaction();
    spy.Fail("dbpp_commit");
    if (raise)
      EXPECT_THROW(session.Commit(), EAsaException);
    else
      session.Commit();
    EXPECT_EQ(session.GetLastErrorCode(), ClientSpy::kError);
    EXPECT_EQ(session.GetInTransaction(), raise);
  }
}

}  // namespace
}  // namespace test
