
#include "platform/rtl/FormFile.h"
#include "platform/windows/NamedMutex.h"
#include "tests/asa/SessionFixture.h"

namespace test {
namespace {

using namespace kestrune;
using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;
namespace Code = esql::Code;
namespace fs = std::filesystem;

struct AsaSession : testing::Test, SpiedSession {};
using AsaOptions = AsaSession;

const std::string kConnect = "db_string_connect(eng=shop;dbn=shop;uid=owner;pwd=sesame)";

/// The requests up to the one with which a connection is first used.
Texts CallsOfConnecting(const ClientSpy& spy) {
  Texts calls = spy.Calls();
  const auto isUse = [](const std::string& call) {
    return call.starts_with("db_connection_info") || call.starts_with("dbpp_");
  };
  calls.erase(std::ranges::find_if(calls, isUse), calls.end());
  return calls;
}

TEST(AsaConnect, MakesTheCallsOfEachLibraryVersion) {
  for (const int version : {4, 5, 6, 7, 9, 10, 12, 13}) {
    SCOPED_TRACE(version);
    auto [database, spy, session] = SpiedSession(version);
    session.SetTransIsolation(atSerializable);
    session.Open();
    EXPECT_EQ(session.GetClient().GetVersion(), version);
    EXPECT_EQ(session.GetEngineVersion(), version > 5 ? 13 : version);
    session.Rollback();
    session.Close();

    const std::string minfo = version < 6 ? "minfo4, " : version == 6 ? "minfo6, " : "";
    Texts expected = {kConnect};
    if (version > 5)
      expected.insert(expected.end(), {"db_connection_info(1, sqlda)", "db_connection_info(3, sqlda)"});
    if (version >= 10) expected.emplace_back("db_change_nchar_charset(UTF-8)");
    expected.insert(expected.end(), {"dbpp_setoption(" + minfo + "1, nil, isolation_level, sqlda)",
                                     "dbpp_getoption(" + minfo + "0, nil, row_counts, sqlda)",
                                     "dbpp_getoption(" + minfo + "0, nil, ansi_update_constraints, sqlda)",
                                     "dbpp_rollback(" + minfo + "nil)", "dbpp_commit(" + minfo + "nil)",
                                     "db_string_disconnect(nil)"});
    EXPECT_EQ(spy.Calls(), expected);
  }
}

TEST(AsaConnect, StartsWhatItsServerTypeAsksForAndStopsOnlyWhatItStarted) {
  const std::string file = PathOf("shop.db");
  const std::string startBoth = "db_start_engine(start=x;eng=shop;dbf=" + file + ";dbn=shop)";
  const std::string startEngine = "db_start_engine(start=x;eng=shop)";
  const std::string startDatabase = "db_start_database(eng=shop;dbf=" + file + ";dbn=shop)";
  const std::string stop = "db_stop_engine(eng=shop)";
  const struct {
    TAsaServerType type;
    int version;
    bool running;
    int error;  // Of the last connect call.
    Texts calls;
  } cases[] = {
      {stClient, 13, true, 0, {kConnect}},
      {stClient, 13, false, Code::EngineNotFound, {kConnect}},
      {stClient, 6, true, Code::InvalidLogin, {kConnect}},
      {stClient, 5, true, Code::InvalidLogin, {kConnect, stop}},
      {stServer, 13, false, 0, {startBoth, kConnect}},
      {stServer, 5, false, 0, {startEngine, startDatabase, kConnect}},
      {stServer, 13, true, 0, {startBoth, startDatabase, kConnect}},
      {stServer, 13, false, Code::InvalidLogin, {startBoth, kConnect, stop}},
      {stServer, 13, true, Code::InvalidLogin, {startBoth, startDatabase, kConnect}},
      {stWorkgroup, 13, true, 0, {kConnect}},
      {stWorkgroup, 13, false, 0, {kConnect, startBoth, kConnect}},
      {stWorkgroup, 13, false, Code::InvalidLogin, {kConnect, startBoth, kConnect, stop}},
      {stWorkgroup, 5, true, Code::InvalidLogin, {kConnect, stop}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    ClientSpy spy(c.version);
    TAsaSession session;
    auto database = std::make_unique<Database>();
    database->Configure(session);
    if (!c.running) database.reset();
    session.SetLibraryFile(spy.File());
    session.SetServerType(c.type);
    session.SetServerParams("start=x");
    if (c.error == 0) {
      session.Open();
    } else {
      spy.Fail("db_string_connect", c.error, static_cast<int>(std::ranges::count(c.calls, kConnect)));
      EXPECT_RAISES(session.Open(), EAsaException, "Error " + std::to_string(c.error));
    }
    EXPECT_EQ(session.GetConnected(), c.error == 0);
    EXPECT_EQ(CallsOfConnecting(spy), c.calls);
    EXPECT_EQ(fs::current_path(), Folder());
  }
}

TEST(AsaConnect, BuildsItsStringFromTheSettingsThatAreNotBlank) {
  const struct {
    const char *engine, *database, *client, *user, *password, *expected;
  } cases[] = {
      {"  ", "C:\\data\\sales.db", "", "clerk", " ", "eng=sales;dbn=sales;uid=clerk"},
      {" srv ", "", "links=tcpip;con=a", "José", "p w", "eng= srv ;links=tcpip;con=a;uid=Jos\xE9;pwd=p w"},
      {"", "", "", "", "", "''"},
  };
  for (const auto& c : cases) {
    ClientSpy spy;
    TAsaSession session;
    session.SetLibraryFile(spy.File());
    session.SetLoginEngineName(c.engine);
    session.SetLoginDatabase(c.database);
    session.SetClientParams(c.client);
    session.SetLoginUser(c.user);
    session.SetLoginPassword(c.password);
    EXPECT_THROW(session.Open(), EAsaException);
    EXPECT_THAT(spy.Calls(), ElementsAre("db_string_connect("s + c.expected + ")"));
  }
}

TEST(AsaConnect, RefusesALoginSettingThatWouldAddParametersOrLoseCharacters) {
  const std::pair<std::string, void (TAsaSession::*)(std::string_view)> settings[] = {
      {"LoginUser", &TAsaSession::SetLoginUser},
      {"LoginPassword", &TAsaSession::SetLoginPassword},
      {"LoginEngineName", &TAsaSession::SetLoginEngineName},
      {"LoginDatabase", &TAsaSession::SetLoginDatabase}};
  const ClientSpy spy;
  for (const auto& [name, set] : settings) {
    for (const std::string& value : {"secret;start=evil"s, "secret\0x"s, "secretΩ"s}) {
      TAsaSession session;
      session.SetLibraryFile(spy.File());
      session.SetServerType(stServer);
      (session.*set)(value);
      EXPECT_RAISES(session.Open(), EAsaException, name);
      EXPECT_RAISES(session.StartDatabase("dbn=utility_db"), EAsaException, name);
      EXPECT_RAISES(session.StopDatabase(), EAsaException, name);
      EXPECT_THAT(session.GetLastError(), testing::Not(testing::HasSubstr("secret")));
    }
  }
  for (const std::string& params : {"pwd=Ω"s, "pwd=secret\0;uid=nobody"s}) {
    TAsaSession session;
    session.SetLibraryFile(spy.File());
    session.SetClientParams(params);
    EXPECT_RAISES(session.Open(), EAsaException, "ClientParams must not contain");
    session.SetClientParams("");
    session.SetServerType(stServer);
    session.SetServerParams(params);
    EXPECT_RAISES(session.Open(), EAsaException, "ServerParams must not contain");
  }
  EXPECT_THAT(spy.Calls(), IsEmpty());
}

TEST(AsaConnect, KeepsTheQuotesAndBracketsOfItsParamsToThemselves) {
  Database database;
  database.Run("grant connect to clerk identified by 'sec)ret''s'");
  const auto open = [&](std::string_view client, std::string_view server) {
    TAsaSession session;
    database.Configure(session);
    session.SetLoginUser("clerk");
    session.SetLoginPassword("sec)ret's");
    session.SetClientParams(client);
    session.SetServerParams(server);
    session.Open();
  };
  // A group that closes ends inside its own parameter, and the login after it arrives whole.
  for (const char* params :
       {"CommLinks=tcpip(host=x;port=2638)", "start='a;b';links={c;d}", "uid=owner;x=\"y\""})
    EXPECT_NO_THROW(open(params, params)) << params;

  for (const char* params : {"CommLinks=tcpip(host=x", "links='x", "x=(a;b", "uid=owner;start={y", "a=`"}) {
    EXPECT_RAISES(open(params, ""), EAsaException, "ClientParams has a quote or bracket that is not closed");
    EXPECT_RAISES(open("", params), EAsaException, "ServerParams has a quote or bracket that is not closed");
  }
}

TEST_F(AsaSession, StartsNoTransactionBeforeItConnects) {
  session.SetWantExceptions(false);
  EXPECT_RAISES(session.StartTransaction(), EAsaException, "Not connected");
  EXPECT_FALSE(session.GetInTransaction());
}

TEST_F(AsaSession, ConnectsInTheLibrarysFolderAndHoldsTheWorkgroupMutex) {
  fs::create_directory("lib");
  fs::create_symlink(spy.File(), "lib/client");
  session.SetLibraryFile("client");
  session.SetLibraryPath(PathOf("lib"));
  session.SetServerType(stWorkgroup);
  spy.Hooks.db_string_connect = [&](esql::Tsqlca* sqlca, const char* params) {
    EXPECT_EQ(fs::current_path(), PathOf("lib"));
    EXPECT_FALSE(win::NamedMutex("ASA_CONNECTION_TIMING_MUTEX").Wait({}));
    spy.Real.db_string_connect(sqlca, params);
  };
  session.Open();
  EXPECT_TRUE(win::NamedMutex("ASA_CONNECTION_TIMING_MUTEX").Wait(std::chrono::minutes(1)));

  session.SetServerType(stWorkgroup);
  EXPECT_TRUE(session.GetConnected());
  session.SetServerType(stClient);
  fs::remove_all("lib");
  EXPECT_THROW(session.Open(), EAsaException);
  EXPECT_EQ(session.GetLastError(), "Could not find database library path (" + PathOf("lib/") + ")");
}

TEST(AsaConnect, IsSafeInSeveralThreadsAtOnce) {
  const Database database;
  const auto work = [&] {
    TAsaSession session;
    database.Configure(session);
    int starts = 0;
    session.OnDebugMessage = [&](vcl::TObject* sender, auto&&) { EXPECT_EQ(sender, &session); };
    session.OnServerStart = [&](vcl::TObject* sender) { starts += sender == &session; };
    for (int round = 0; round < 10; ++round) {
      session.Open();
      starts = 0;
      session.Commit();
      EXPECT_EQ(starts, 1);
      session.Close();
    }
  };
  { const std::jthread threads[] = {std::jthread(work), std::jthread(work), std::jthread(work)}; }
  EXPECT_EQ(fs::current_path(), Folder());
}

TEST_F(AsaSession, AdoptsOnlyACommunicationArea) {
  char other[sizeof(esql::Tsqlca)] = "sqlca";
  EXPECT_RAISES(session.SetHandle(other), EAsaException, "Invalid database handle");

  const auto owner = database.Connect();
  session.SetHandle(owner->GetHandle());
  EXPECT_TRUE(session.SetOption("row_counts", "OFF"));
  session.Close();
  EXPECT_THAT(spy.Names(), ElementsAre("dbpp_setoption"));
  std::string value;
  EXPECT_FALSE(session.GetOption("row_counts", value));
  EXPECT_TRUE(owner->GetOption("row_counts", value));
  EXPECT_EQ(value, "OFF");
}

TEST(AsaConnect, CommitsOnDisconnectUnlessToldNotTo) {
  Database database;
  database.Run("create table t(n integer)");
  for (const bool commit : {false, true}) {
    const auto session = database.Connect();
    session->SetCommitOnDisconnect(commit);
    session->StartTransaction();
    TAsaSQL sql;
    sql.SetSession(session.get());
    EXPECT_TRUE(sql.ExecuteImmediate("insert into t values (1)"));
    session->Close();
    EXPECT_EQ(database.Value("select count(*) from t").ToInteger(), commit ? 1 : 0);
  }
}

TEST_F(AsaSession, ACommitThatFailsAtTheDisconnectIsRecordedButNotRaised) {
  session.SetWantExceptions(true);
  session.Open();
  session.StartTransaction();
  spy.Fail("dbpp_commit");
  session.Close();
  EXPECT_FALSE(session.GetConnected());
  EXPECT_EQ(session.GetLastErrorCode(), ClientSpy::kError);
}

TEST_F(AsaSession, ReportsALibraryThatRefusesToStartAndAMissingEntryPoint) {
  spy.Fail("db_init");
  EXPECT_RAISES(session.Open(), EAsaException, "Unable to initialize database interface");

  spy.Omit("dbpp_commit");
  session.Open();
  EXPECT_RAISES(session.Commit(), EVeluneException, "Function not supported by this version");
  const ShownErrors shown;
  session.Close();
  EXPECT_THAT(shown.texts, ElementsAre(ZEL_ERR_LIB_WRONG));
  EXPECT_THAT(spy.Calls("db_string_disconnect"), testing::SizeIs(1));

  EXPECT_FALSE(session.Ping("eng=nobody"));
  session.SetLibraryFile("dblib7.dll");
  EXPECT_THAT(spy.Calls("db_fini"), testing::SizeIs(1));
  EXPECT_TRUE(session.Check(true)) << "nothing of the unloaded library is left";
  session.Open();
  EXPECT_NO_THROW(session.Commit());
}

TEST_F(AsaOptions, ApplyAtConnectAndOnALiveConnection) {
  const auto option = [&](const char* name) {
    std::string value = "stale";
    session.GetOption(name, value);
    return value;
  };
  session.SetTransIsolation(atReapeatableRead);
  session.SetWantRowCounts(false);
  session.Open();
  EXPECT_EQ(option("isolation_level"), "2");
  EXPECT_EQ(option("row_counts"), "OFF");
  session.SetTransIsolation(atReadUncommitted);
  session.SetTransIsolation(atUnchanged);
  session.SetWantRowCounts(true);
  EXPECT_EQ(option("isolation_level"), "0");
  EXPECT_EQ(option("row_counts"), "ON");

  EXPECT_EQ(option("no_such_option"), "");
  EXPECT_LT(session.GetLastErrorCode(), 0);
}

TEST_F(AsaOptions, AValueTooLongForTheLibraryFailsAsTheServersRefusalDoes) {
  int errors = 0;
  session.OnError = [&](vcl::TObject*) { ++errors; };
  session.Open();
  spy.Clear();
  const std::string tooLong(32767, 'x');
  EXPECT_FALSE(session.SetOption("x", tooLong));
  EXPECT_THAT(session.GetLastError(), testing::HasSubstr("The value for option \"x\" is too long"));
  EXPECT_LT(session.GetLastErrorCode(), 0);
  EXPECT_EQ(errors, 1);

  session.SetWantExceptions(true);
  EXPECT_RAISES(session.SetOption("x", tooLong), EAsaException, "too long");
  EXPECT_EQ(errors, 2);
  EXPECT_THAT(spy.Calls("dbpp_setoption"), IsEmpty());
  EXPECT_TRUE(session.SetOption("row_counts", "OFF"));
}

TEST_F(AsaOptions, AFailureAtConnectLeavesTheSessionConnectedUnlessTheConnectionIsLost) {
  session.SetWantExceptions(true);
  spy.Fail("dbpp_getoption(0, nil, ansi_update_constraints");
  session.Open();
  EXPECT_EQ(session.GetLastErrorCode(), ClientSpy::kError);
  EXPECT_TRUE(session.GetWantExceptions());
  session.Close();

  spy.Fail("db_change_nchar_charset");
  EXPECT_RAISES(session.Open(), EAsaException, ClientSpy::kMessage);
  EXPECT_TRUE(session.GetConnected());
  session.Close();

  session.SetWantExceptions(false);
  session.SetTransIsolation(atSerializable);
  spy.Fail("dbpp_setoption(1, nil, isolation_level");
  session.Open();
  EXPECT_EQ(session.GetLastErrorCode(), ClientSpy::kError);
  session.Close();

  for (int request = 1; request <= 6; ++request) {
    spy.FailRequest(request, Code::ConnectionTerminated);
    EXPECT_RAISES(session.Open(), EAsaException, "Error -308");
    EXPECT_FALSE(session.GetConnected());
  }
}

TEST_F(AsaOptions, TheUtilityDatabaseGetsNone) {
  session.SetLoginEngineName("shop");
  session.SetLoginDatabase("utility_db");
  session.Open();
  EXPECT_THAT(spy.Names(), ElementsAre("db_string_connect", "db_connection_info", "db_connection_info"));
}

TEST(AsaSessionForm, StoresWhatDiffersFromTheDefaultsAndConnectsOnceLoaded) {
  const Database database;
  ZelAsa::Register();
  vcl::TComponent form;
  auto& session = form.Create<TAsaSession>();
  session.SetName("Session");
  EXPECT_THAT(vcl::WriteComponent(form),
              testing::ContainsRegex("TAsaSession\\s+LibraryFile = 'dblib7.dll'\\s+end"));

  database.Configure(session);
  session.SetServerType(stServer);
  session.SetTransIsolation(atReapeatableRead);
  session.Open();
  const std::string text = vcl::WriteComponent(form);
  EXPECT_THAT(text, testing::HasSubstr("TransIsolation = atReapeatableRead"));

  vcl::TComponent loaded;
  vcl::ReadComponent(text, loaded);
  auto& copy = dynamic_cast<TAsaSession&>(*loaded.FindComponent("Session"));
  EXPECT_EQ(copy.GetServerType(), stServer);
  std::string level;
  EXPECT_TRUE(copy.GetOption("isolation_level", level));
  EXPECT_EQ(level, "2");
}

TEST(AsaStatementPool, ReusesDroppedNumbersAboveVersion5UntilTheDisconnect) {
  for (const int version : {5, 6}) {
    auto [database, spy, session] = SpiedSession(version);
    session.Open();
    TAsaStatementPool& pool = session.GetStatementPool();
    const auto ifPooled = [&](int number) { return version > 5 ? number : 0; };
    for (const esql::StatementNumber number : {4, 7, 9}) pool.Use(number);
    pool.Drop(5);
    EXPECT_EQ(pool.Next(), 0);
    pool.Drop(9);
    pool.Drop(7);
    EXPECT_EQ(pool.Next(), ifPooled(7));
    pool.Use(7);
    EXPECT_EQ(pool.Next(), ifPooled(9));
    session.Close();
    EXPECT_EQ(pool.Next(), 0);
  }
}

}  // namespace
}  // namespace test
