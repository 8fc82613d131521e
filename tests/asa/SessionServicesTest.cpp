#include <fstream>
#include <functional>

#include "tests/asa/SessionFixture.h"

namespace test {
namespace {

using namespace kestrune;
using testing::ElementsAre;
using testing::IsEmpty;
namespace Code = esql::Code;

struct AsaServices : testing::Test, SpiedSession {};

TEST_F(AsaServices, AnswerWithoutAConnection) {
  std::string value;
  EXPECT_TRUE(session.GetProperty(ptDbLibVersion, value));
  EXPECT_EQ(value, "13.0.0");
  EXPECT_TRUE(session.Ping("eng=shop"));
  EXPECT_FALSE(session.Ping("eng=nobody"));
  EXPECT_EQ(session.GetLastErrorCode(), Code::EngineNotFound);

  session.SetWantExceptions(true);
  EXPECT_TRUE(session.NeedQuotes("select"));
  EXPECT_FALSE(session.NeedQuotes("orders"));
  EXPECT_FALSE(session.GetConnectionInfo(ciEngineName, value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(session.Stop());
  EXPECT_THAT(spy.Calls("db_cancel_request"), IsEmpty());
}

TEST_F(AsaServices, DescribeTheConnection) {
  session.Open();
  std::string value;
  EXPECT_TRUE(session.GetConnectionInfo(ciEngineName, value));
  EXPECT_EQ(value, "shop");
  EXPECT_TRUE(session.GetProperty(ptServerAddress, value));
  EXPECT_EQ(value, "localhost");
  EXPECT_EQ(session.GetLibraryVersion(), "13.0.0");
}

TEST_F(AsaServices, DoWithoutTheOptionalEntryPoints) {
  for (const char* name : {"db_get_property", "db_locate_servers", "db_string_ping_server", "db_time_change",
                           "db_change_nchar_charset"})
    spy.Omit(name);
  session.SetWantExceptions(true);
  session.OnLocateServers = kThrowing;
  session.Open();
  spy.Clear();

  std::string value = "kept";
  EXPECT_FALSE(session.GetProperty(ptDbLibVersion, value) || session.LocateServers() || session.TimeChange());
  EXPECT_EQ(value, "kept");
  EXPECT_TRUE(session.Ping("uid=x;ENG=Shop;links=tcpip"));
  EXPECT_TRUE(session.Ping("shop"));
  EXPECT_THAT(spy.Calls(), ElementsAre("db_find_engine(Shop)", "db_find_engine(shop)"));
}

TEST_F(AsaServices, LocateServersUntilTheHandlerStopsOrThrows) {
  const Database second("depot");
  EXPECT_FALSE(session.LocateServers());
  EXPECT_THAT(spy.Calls(), IsEmpty());

  Texts found;
  std::function<bool()> abortAfter = [] { return false; };
  session.OnLocateServers = [&](vcl::TObject*, const auto& name, const auto& address, int, bool& abort) {
    found.push_back(name + "@" + address);
    abort = abortAfter();
  };
  EXPECT_TRUE(session.LocateServers());
  EXPECT_THAT(found, testing::UnorderedElementsAre("shop@localhost", "depot@localhost"));

  abortAfter = [] { return true; };
  EXPECT_TRUE(session.LocateServers());
  abortAfter = []() -> bool { throw HandlerError(); };
  EXPECT_THROW(session.LocateServers(), HandlerError);
  EXPECT_EQ(found.size(), 4);
}

TEST_F(AsaServices, RefuseTextThatTheLibraryWouldCutOrTurnIntoQuestionMarks) {
  std::string value;
  const std::pair<std::string, std::function<void(const std::string&)>> services[] = {
      {"Params", [&](const std::string& text) { session.Ping(text); }},
      {"Identifier", [&](const std::string& text) { session.NeedQuotes(text); }},
      {"Option", [&](const std::string& text) { session.GetOption(text, value); }},
      {"Option", [&](const std::string& text) { session.SetOption(text, "ON"); }},
      {"Value", [&](const std::string& text) { session.SetOption("row_counts", text); }},
      {"UtilityConnParams", [&](const std::string& text) { session.StartDatabase(text); }},
      {"UtilityConnParams", [&](const std::string& text) { session.StopDatabase(text); }},
  };
  using namespace std::string_literals;
  for (const auto& service : services) {
    for (const std::string& text : {"eng=shop;pwd=пароль"s, "eng=shop\0;pwd=??????"s}) {
      session.SetLastErrorCode(-1);
      EXPECT_RAISES(service.second(text), EAsaException, service.first + " must not contain");
      EXPECT_EQ(session.GetLastErrorCode(), 0);
    }
  }
  EXPECT_THAT(spy.Calls(), IsEmpty());
}

struct AsaDatabaseControl : AsaServices {
  AsaDatabaseControl() {
    std::ofstream(file).close();
    session.SetLoginEngineName("shop");
    session.SetLoginDatabase(file);
  }

  const std::string file = PathOf("archive.db");
  const std::string start = "db_start_database(eng=shop;dbf=" + file + ";dbn=archive)";
  const std::string stop = "db_stop_database(eng=shop;dbf=archive.db;dbn=archive)";
};

TEST_F(AsaDatabaseControl, StartsAndStopsADatabaseOnARunningEngine) {
  const std::string login = "eng=shop;uid=owner;pwd=sesame";
  for (const std::string utility : {" ", "eng=shop;dbn=utility_db;uid=owner;pwd=sesame"}) {
    const auto expected = [&](const std::string& call) {
      if (utility != " ")
        return Texts{"db_string_connect(" + utility + ")", call, "db_string_disconnect(" + utility + ")"};
      // Only a start goes without a login; a stop answers -100, and is made again once connected.
      if (call == start) return Texts{call};
      return Texts{call, "db_string_connect(" + login + ")", call, "db_string_disconnect(" + login + ")"};
    };
    spy.Clear();
    EXPECT_TRUE(session.StartDatabase(utility));
    EXPECT_EQ(spy.Calls(), expected(start));
    session.Open();
    EXPECT_RAISES(session.StopDatabase(utility), EAsaException, "while connected");
    session.Close();

    spy.Clear();
    EXPECT_TRUE(session.StopDatabase(utility));
    EXPECT_EQ(spy.Calls(), expected(stop));
    EXPECT_THROW(session.Open(), EAsaException);
  }

  spy.Clear();
  EXPECT_FALSE(session.StartDatabase("eng=shop;dbn=utility_db;uid=owner;pwd=wrong"));
  EXPECT_EQ(session.GetLastErrorCode(), Code::InvalidLogin);
  EXPECT_THAT(spy.Names(), ElementsAre("db_string_connect"));
}

TEST_F(AsaDatabaseControl, ClosesItsFallbackConnectionAndReportsTheCallsOwnResult) {
  session.SetClientParams("dbn=utility_db;uid=owner;pwd=sesame");
  session.SetWantExceptions(true);
  spy.Hooks.db_start_database = [code = int{Code::EngineNotFound}](esql::Tsqlca* sqlca, const char*) mutable {
    sqlca->sqlcode = std::exchange(code, -7);
  };
  EXPECT_RAISES(session.StartDatabase(), EAsaException, "Error -7");
  EXPECT_THAT(spy.Names(), ElementsAre("db_start_database", "db_string_connect", "db_start_database",
                                       "db_string_disconnect"));
  EXPECT_EQ(session.GetLastErrorCode(), -7);
  EXPECT_EQ(session.GetLibraryVersion(), "") << "no connection is left";

  spy.Hooks.db_stop_database = [code = int{Code::EngineNotFound}](esql::Tsqlca* sqlca, const char*) mutable {
    sqlca->sqlcode = std::exchange(code, 0);
  };
  spy.Fail("db_string_disconnect");
  EXPECT_TRUE(session.StopDatabase());
  EXPECT_EQ(session.GetLastErrorCode(), 0);
}

// Not through the spy, whose lock would hide a race from the thread sanitizer.
TEST(AsaStop, CancelsFromAnotherThreadWithoutTouchingTheSessionsError) {
  const Database database;
  const auto session = database.Connect();
  session->SetAutoCommit(false);
  TAsaSQL sql;
  sql.SetSession(session.get());
  std::vector<std::thread::id> errorThreads;
  session->OnError = [&](vcl::TObject*) { errorThreads.push_back(std::this_thread::get_id()); };
  const std::jthread canceller([&](const std::stop_token& done) {
    while (!done.stop_requested()) {
      EXPECT_TRUE(session->Stop());
      std::this_thread::yield();
    }
  });

  constexpr int kRounds = 50;
  for (int round = 0; round < kRounds; ++round) {
    EXPECT_FALSE(sql.ExecuteImmediate("waitfor delay '00:10:00'"));
    EXPECT_EQ(session->GetLastErrorCode(), Code::Interrupted);
  }
  EXPECT_FALSE(session->IsWorking());
  EXPECT_EQ(errorThreads, std::vector(kRounds, std::this_thread::get_id()));
}

}  // namespace
}  // namespace test
