#include <sys/stat.h>
#include <unistd.h>

#include "tests/embedded/Fixture.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const std::string kLogin = ";uid=dba;pwd=secret";

int StartDatabase(Client& client, const std::string& params) {
  return client.Call(ENTRY(db_start_database), params.c_str());
}

int Ping(const char* params) { return Client().Call(ENTRY(db_string_ping_server), params, 0); }

/// "engine/database" of the connection that `params` give, or the code of the failure.
std::string Reach(const std::string& params) {
  Client client;
  if (const int code = client.Connect(params + kLogin)) return std::to_string(code);
  const SingleEntry engine(esql::Type::String, 100), database(esql::Type::String, 100);
  client.Call(ENTRY(db_connection_info), esql::ConnectionInfo::EngineName, engine.Get());
  client.Call(ENTRY(db_connection_info), esql::ConnectionInfo::DatabaseName, database.Get());
  return std::string(engine.GetData()) + '/' + database.GetData();
}

std::vector<std::string> Locate(std::size_t limit = 100) {
  struct Found {
    std::size_t limit;
    std::vector<std::string> names;
  } found{limit};
  const auto add = [](esql::Tsqlca*, const esql::TServerInfo* server, void* data) -> std::int32_t {
    auto& into = *static_cast<Found*>(data);
    into.names.emplace_back(server->name);
    return into.names.size() < into.limit;
  };
  EXPECT_EQ(Client().Call(ENTRY(db_locate_servers), add, &found), Code::Ok);
  return found.names;
}

TEST(Engine, IsFoundOnlyWhileItRuns) {
  EXPECT_EQ(Reach("eng=sales"), "-100");
  EXPECT_EQ(Ping(""), Code::EngineNotFound);
  EXPECT_THAT(Locate(), IsEmpty());

  Client client;
  ASSERT_EQ(client.StartEngine("start=touch ran;dbf=" + NewDatabase("sales.db")), Code::Ok);
  ASSERT_EQ(client.StartEngine("eng=bare"), Code::Ok);
  EXPECT_EQ(client.StartEngine("eng=SALES"), Code::EngineAlreadyRunning);
  EXPECT_EQ(client.StartEngine("start=x"), Code::InvalidStart);
  EXPECT_FALSE(std::filesystem::exists("ran"));
  EXPECT_EQ(Ping("ENG= Sales ;links=tcpip(host=a;port=1)"), Code::Ok);
  EXPECT_EQ(client.Call(ENTRY(db_find_engine), "bare"), Code::Ok);
  EXPECT_THAT(Locate(), ElementsAre("sales", "bare"));
  EXPECT_THAT(Locate(1), ElementsAre("sales"));

  EXPECT_EQ(client.Call(ENTRY(db_stop_engine), "eng=sales"), Code::EngineNotFound) << "without a login";
  ASSERT_EQ(client.Connect("eng=sales" + kLogin), Code::Ok);
  EXPECT_EQ(client.Call(ENTRY(db_stop_engine), "eng=sales"), Code::Ok);
  EXPECT_EQ(client.Call(ENTRY(db_find_engine), "sales"), Code::EngineNotFound);
  EXPECT_THAT(Locate(), ElementsAre("bare"));
}

TEST(Engine, LastsUntilItsLastStarterOrUserLetsGo) {
  Client user;
  {
    Client starter;
    ASSERT_EQ(starter.StartEngine("dbf=" + NewDatabase()), Code::Ok);
    ASSERT_EQ(user.Connect("eng=test" + kLogin), Code::Ok);
  }
  EXPECT_EQ(Reach("eng=test"), "test/test");
  user.Call(ENTRY(db_string_disconnect), nullptr);
  EXPECT_EQ(Ping("eng=test"), Code::EngineNotFound);
  EXPECT_TRUE(std::filesystem::is_empty("kestrune"));

  user.Open();
  user.Call(ENTRY(db_string_disconnect), nullptr);
  EXPECT_EQ(user.StartEngine("dbf=" + NewDatabase("other/test.db")), Code::Ok)
      << "a starter lets go by leaving";
}

TEST(Engine, IsSharedWithOtherProcessesAndDiesWithTheLast) {
  Process other([] {
    Client client;
    client.StartEngine("eng=one;dbf=" + NewDatabase("a.db"));
    Signal("one");
    Await("seen");
    StartDatabase(client, "dbf=" + NewDatabase("b.db"));
    client.StartEngine("eng=two");
    Signal("two");
    pause();
  });
  Await("one");
  EXPECT_EQ(Reach(""), "one/a");
  Signal("seen");
  Await("two");
  EXPECT_EQ(Reach(""), "-100") << "two engines, and neither was started here";
  EXPECT_EQ(Reach("eng=one"), "-83");
  EXPECT_EQ(Reach("dbn=b"), "one/b");

  other.Kill();
  EXPECT_THAT(Locate(), IsEmpty());
  EXPECT_EQ(Client().StartEngine("eng=one;dbf=a.db"), Code::Ok);
}

TEST(Engine, ConnectWithoutNamesTakesWhatWasStartedLast) {
  Client client;
  client.StartEngine("eng=one;dbf=" + NewDatabase("a.db"));
  client.StartEngine("eng=two;dbf=" + NewDatabase("b.db"));
  EXPECT_EQ(StartDatabase(client, "dbn=third;dbf=" + NewDatabase("c.db")), Code::Ok);
  EXPECT_EQ(Reach(""), "two/third");
  EXPECT_EQ(Reach("eng=one"), "one/a");
  EXPECT_EQ(Reach("dbn=A"), "one/a");
  EXPECT_EQ(Reach("dbf=b.db"), "two/b");
  EXPECT_EQ(Reach("eng=one;dbn=b"), "-83");
}

TEST(Engine, NeverCreatesAMissingFile) {
  Client client;
  const auto expectMissing = [&](int code) {
    EXPECT_EQ(code, Code::DatabaseNotFound);
    EXPECT_THAT(client.GetMessage(), HasSubstr(PathOf("gone.db")));
    EXPECT_FALSE(std::filesystem::exists("gone.db"));
  };
  expectMissing(client.StartEngine("eng=e;dbf=gone.db"));
  EXPECT_THAT(Locate(), IsEmpty());

  client.StartEngine("eng=e");
  expectMissing(client.StartEngine("eng=e;dbf=gone.db"));
  expectMissing(StartDatabase(client, "eng=e;dbf=./gone.db"));

  StartDatabase(client, "dbf=" + NewDatabase("gone.db"));
  std::filesystem::remove("gone.db");
  expectMissing(client.Connect("dbn=gone" + kLogin));
}

TEST(Engine, NeverLeadsToAnotherFileOfTheSameName) {
  Client client;
  client.StartEngine("dbf=" + NewDatabase("a/sales.db"));
  EXPECT_EQ(StartDatabase(client, "dbf=a/../a/sales.db"), Code::DatabaseNameInUse);
  EXPECT_EQ(StartDatabase(client, "dbf=" + NewDatabase("b/sales.db")), Code::NameOnOtherFile);
  EXPECT_THAT(client.GetMessage(), HasSubstr(PathOf("a/sales.db")));
  EXPECT_EQ(StartDatabase(client, "dbf=missing/sales.db"), Code::NameOnOtherFile);
  EXPECT_EQ(client.Connect("dbf=b/sales.db" + kLogin), Code::NameOnOtherFile);
}

TEST(Engine, StoppingDropsItsConnections) {
  for (const auto stop : {ENTRY(db_stop_database), ENTRY(db_stop_engine)}) {
    static int dropped;
    dropped = 0;
    Client client, other;
    client.Open();
    client.Register<esql::ConnDroppedCallback>(esql::Callback::ConnectionDropped,
                                               [](esql::Tsqlca*, const void*) { ++dropped; });

    ASSERT_EQ(other.Connect("eng=test" + kLogin), Code::Ok);
    EXPECT_EQ(other.Call(stop, "eng=test;dbf=test.db"), Code::Ok);
    EXPECT_NE(Reach("eng=test;dbn=test"), "test/test");
    other.StartEngine("dbf=test.db");
    StartDatabase(other, "dbf=test.db");
    EXPECT_EQ(client.Commit(), Code::ConnectionTerminated) << "a new run does not bring it back";
    EXPECT_STREQ(client.sqlca.sqlstate, "08006");
    EXPECT_EQ(client.Commit(), Code::NotConnected);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(client.Connect("eng=test" + kLogin), Code::Ok);
  }
}

TEST(Engine, OnlyTheOwnerOfWhatWouldStopMayStopIt) {
  Client owner, clerk, boss, nobody;
  owner.Open();
  ASSERT_EQ(owner.Execute("grant connect to clerk identified by first"), Code::Ok);
  ASSERT_EQ(owner.Commit(), Code::Ok);
  ASSERT_EQ(StartDatabase(owner, "eng=test;dbf=" + NewDatabase("b.db")), Code::Ok);
  ASSERT_EQ(boss.Connect("eng=test;dbn=b;uid=boss;pwd=other"), Code::Ok) << "the first login owns b";
  ASSERT_EQ(clerk.Connect("eng=test;dbn=test;uid=clerk;pwd=first"), Code::Ok);

  for (const auto stop : {ENTRY(db_stop_database), ENTRY(db_stop_engine)}) {
    EXPECT_EQ(nobody.Call(stop, "eng=test;dbn=test"), Code::EngineNotFound) << "it has no connection";
    EXPECT_EQ(clerk.Call(stop, "eng=test;dbn=test"), Code::PermissionDenied);
    EXPECT_THAT(clerk.GetMessage(), HasSubstr("owner"));
  }
  EXPECT_EQ(owner.Call(ENTRY(db_stop_database), "dbn=b"), Code::PermissionDenied);
  EXPECT_EQ(owner.Call(ENTRY(db_stop_engine), ""), Code::PermissionDenied) << "b would stop with it";
  EXPECT_EQ(boss.Commit(), Code::Ok);
  EXPECT_EQ(clerk.Commit(), Code::Ok) << "nothing has stopped";

  EXPECT_EQ(boss.Call(ENTRY(db_stop_database), "dbn=b"), Code::Ok);
  EXPECT_EQ(owner.Commit(), Code::Ok);
  EXPECT_EQ(owner.Call(ENTRY(db_stop_engine), ""), Code::Ok) << "it runs only the owner's database now";
  EXPECT_EQ(clerk.Commit(), Code::ConnectionTerminated);
}

TEST(Engine, UtilityDatabaseAdmitsAnOwnerToStartAndStopDatabases) {
  Client owner, utility;
  owner.Open();
  owner.StartEngine("eng=later");
  EXPECT_EQ(utility.Connect("eng=test;dbn=utility_db;uid=dba;pwd=wrong"), Code::InvalidLogin);
  EXPECT_EQ(Reach("eng=later;dbn=utility_db"), "-103");
  ASSERT_EQ(utility.Connect("eng=test;dbn=utility_db" + kLogin), Code::Ok);
  EXPECT_EQ(utility.Commit(), Code::NotSupported);

  EXPECT_EQ(utility.Call(ENTRY(db_stop_database), "dbn=test"), Code::Ok);
  EXPECT_EQ(utility.Call(ENTRY(db_stop_database), "dbn=test"), Code::DatabaseNotFound);
  EXPECT_EQ(Reach("eng=test;dbn=utility_db"), "test/UTILITY_DB") << "also while no database runs";
  EXPECT_EQ(StartDatabase(utility, "dbf=test.db"), Code::Ok);
  EXPECT_EQ(Reach("dbn=test"), "test/test");
}

TEST(Engine, RefusesARunTimeFolderThatOthersCanWrite) {
  mkdir("kestrune", 0700);
  chmod("kestrune", 0777);
  EXPECT_EQ(Client().StartEngine("eng=e"), Code::PermissionDenied);
}

}  // namespace
}  // namespace test
