#include <sys/resource.h>

#include <map>
#include <set>

#include "tests/asa/SessionFixture.h"

namespace test {
namespace {

using namespace kestrune;
using esql::Callback;
using testing::ElementsAre;

TEST(CallbackPool, GivesEachBindingItsOwnEntryAndReusesTheLastReleased) {
  TCallbackPool pool(TCallbackKind::Sqlca);
  const auto count = [](void* object, void*) noexcept { ++*static_cast<int*>(object); };
  std::vector<int> calls(TCallbackPool::kStubsPerBlock + 1);
  std::vector<TCallbackStub> stubs(calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) stubs[i] = pool.AllocCallbackThunk({count, &calls[i]});
  for (const TCallbackStub& stub : stubs) EntryOf<esql::SqlcaCallback>(stub)(nullptr);
  EXPECT_THAT(calls, testing::Each(1));

  const auto *first = stubs[3].get(), *second = stubs.back().get();
  EXPECT_GT(stubs[0].get(), first) << "the highest address comes first";
  stubs[3].reset();
  stubs.back().reset();
  stubs[3] = pool.AllocCallbackThunk({});
  EXPECT_EQ(stubs[3].get(), second);
  EXPECT_EQ(pool.AllocCallbackThunk({}).get(), first);
}

// The sanitizers need address space of their own.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(CallbackPool, RaisesWhenABlockIsRefused) {
  TCallbackPool pool(TCallbackKind::Sqlca);
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  const rlimit none{0, limit.rlim_max};
  setrlimit(RLIMIT_AS, &none);
  EXPECT_THROW(pool.AllocCallbackThunk({}), EAsaException);
  setrlimit(RLIMIT_AS, &limit);
  EXPECT_TRUE(pool.AllocCallbackThunk({}));
}
#endif

struct AsaEvents : testing::Test, SpiedSession {
  AsaEvents() {
    spy.Hooks.db_register_a_callback = [this](esql::Tsqlca* sqlca, Callback code, esql::AnyCallback entry) {
      entries[code] = entry;
      spy.Real.db_register_a_callback(sqlca, code, entry);
    };
    sql.SetSession(&session);
  }
  ~AsaEvents() override { session.Close(); }

  void HandleAll() {
    const auto note = [this](const char* name) {
      return [=, this](auto&&...) { events.emplace_back(name); };
    };
    session.OnServerStart = note("start");
    session.OnServerFinish = note("finish");
    session.OnServerWait = note("wait");
    session.OnServerMessage = note("message");
    session.OnConnectionDropped = note("dropped");
    session.OnDebugMessage = note("debug");
  }

  std::map<Callback, esql::AnyCallback> entries;  ///< As the library was last given them.
  Texts events;
  TAsaSQL sql;
};

TEST_F(AsaEvents, AreRegisteredAroundTheConnectionWithTheSameStubsEachTime) {
  HandleAll();
  std::set<esql::AnyCallback> stubs;
  for (int round = 0; round < 3; ++round) {
    spy.Clear();
    session.Open();
    for (const auto& entry : entries) stubs.insert(entry.second);
    session.Close();
    Texts expected;
    for (const char* call : {"9, ptr", "0, ptr", "2, ptr", "1, ptr", "7, ptr", "8, ptr", "9, nil", "8, nil",
                             "7, nil", "0, nil", "2, nil", "1, nil"})
      expected.push_back(std::string("db_register_a_callback(") + call + ")");
    EXPECT_EQ(spy.Calls("db_register"), expected);
  }
  EXPECT_EQ(stubs.size(), 6);

  spy.Clear();
  session.SetDesigning(true);
  session.Open();
  session.Close();
  EXPECT_THAT(spy.Calls("db_register"), testing::IsEmpty());
}

TEST_F(AsaEvents, AFailedConnectGivesDebugTextWithoutThePassword) {
  session.OnDebugMessage = [&](vcl::TObject*, const std::string& line) { events.push_back(line); };
  session.SetLoginPassword("hunter2");
  EXPECT_RAISES(session.Open(), EAsaException, "Error -103");
  EXPECT_THAT(events, testing::Not(testing::IsEmpty()));
  events.push_back(session.GetLastError());
  EXPECT_THAT(events, testing::Each(testing::Not(testing::HasSubstr("hunter2"))));
  EXPECT_EQ(entries.at(Callback::Debug), nullptr);
}

TEST_F(AsaEvents, FollowARequestAndAStoppedDatabaseButNotTheSessionsEnd) {
  HandleAll();
  session.SetAutoCommit(false);
  session.Open();
  events.clear();
  EXPECT_TRUE(sql.ExecuteImmediate("message 'hello' to client"));
  EXPECT_THAT(events, ElementsAre("start", "message", "finish"));

  {
    TAsaSession going;
    database.Configure(going);
    going.OnServerStart = session.OnServerStart;
    going.Open();
    events.clear();
  }
  EXPECT_THAT(events, testing::IsEmpty());

  TAsaSession admin;
  database.Configure(admin);
  ASSERT_TRUE(admin.StopDatabase());
  session.Commit();
  EXPECT_THAT(events, testing::Contains("dropped").Times(1));
  EXPECT_EQ(session.GetLastErrorCode(), esql::Code::ConnectionTerminated);
  EXPECT_FALSE(session.GetConnected());
}

TEST_F(AsaEvents, AHandlerMayCloseTheDroppedConnectionInTheMiddleOfAnOperation) {
  database.Run("create table t(n integer)");
  database.Run("insert into t values (7)");
  session.OnConnectionDropped = [&](vcl::TObject*) { session.Close(); };
  session.SetServerType(stServer);
  TAsaSession admin;
  database.Configure(admin);

  for (const auto operation : {&TAsaSQL::Next, &TAsaSQL::Modify, &TAsaSQL::Append}) {
    session.Open();
    ASSERT_TRUE(sql.OpenWrite("select n from t")) << sql.GetLastError();
    sql.SetFieldValue("n", 8);
    ASSERT_TRUE(admin.StopDatabase());
    EXPECT_FALSE((sql.*operation)());
    EXPECT_EQ(session.GetLastErrorCode(), esql::Code::ConnectionTerminated);
    EXPECT_FALSE(session.GetConnected());
  }
}

TEST_F(AsaEvents, AWaitHandlerCancelsTheRequest) {
  int waits = 0;
  session.OnServerWait = [&](vcl::TObject*, bool& abort) { abort = ++waits == 2; };
  session.Open();
  EXPECT_FALSE(sql.ExecuteImmediate("waitfor delay '00:10:00'"));
  EXPECT_EQ(session.GetLastErrorCode(), esql::Code::Interrupted);
  EXPECT_EQ(waits, 2);
}

TEST_F(AsaEvents, AServerMessageEndsAtItsLengthAZeroOrTheLimit) {
  testing::MockFunction<void(vcl::TObject*, TServerMessageType, int, const std::string&)> handler;
  session.OnServerMessage = handler.AsStdFunction();
  session.Open();
  const struct {
    int type, length;
    std::string text;
    TServerMessageType mapped;
    std::string delivered;
  } cases[] = {{0, 4, "caf\xE9s", smtInfo, "café"},
               {1, 90, "short", smtWarning, "short"},
               {2, 0, "none", smtAction, ""},
               {3, 40000, std::string(40000, 'x'), smtStatus, std::string(32766, 'x')},
               {4, 1, "?", smtUnknown, "?"}};
  for (const auto& c : cases) {
    EXPECT_CALL(handler, Call(&session, c.mapped, -70000, c.delivered));
    reinterpret_cast<esql::MessageCallback>(entries.at(Callback::Message))(
        nullptr, static_cast<esql::MessageType>(c.type), -70000, c.length, c.text.c_str());
  }
}

TEST_F(AsaEvents, DebugTextComesLineByLine) {
  session.OnDebugMessage = [&](vcl::TObject*, const std::string& line) { events.push_back(line); };
  session.Open();
  const std::pair<const char*, Texts> cases[] = {
      {"a\r\n\r\nb", {"a", "b"}}, {"\nrest\r\n", {"", "rest"}}, {"", {}}};
  for (const auto& [text, lines] : cases) {
    events.clear();
    reinterpret_cast<esql::DebugCallback>(entries.at(Callback::Debug))(nullptr, text);
    EXPECT_EQ(events, lines);
  }
}

TEST_F(AsaEvents, AHandlersExceptionIsRaisedOnceTheCallHasReturned) {
  HandleAll();
  session.Open();
  session.StartTransaction();
  session.OnServerStart = kThrowing;
  events.clear();
  EXPECT_THROW(session.Commit(), HandlerError);
  EXPECT_THAT(events, ElementsAre("finish"));
  EXPECT_FALSE(session.GetInTransaction()) << "the commit did take place";

  session.SetWantExceptions(true);
  EXPECT_THROW(session.SetOption("no_such_option", "1"), HandlerError);
  EXPECT_TRUE(session.TimeChange()) << "nothing is left over for a later call";

  const ShownErrors shown;
  session.Close();
  EXPECT_FALSE(session.GetConnected());
  EXPECT_THAT(shown.texts, ElementsAre("from the handler", "from the handler"));
}

TEST_F(AsaEvents, AHandlersExceptionDoesNotLeaveAConnectHalfDone) {
  session.OnDebugMessage = kThrowing;
  session.SetWantRowCounts(false);
  EXPECT_THROW(session.Open(), HandlerError);
  session.OnDebugMessage = {};
  std::string rowCounts;
  EXPECT_TRUE(session.GetConnected() && session.GetOption("row_counts", rowCounts));
  EXPECT_EQ(rowCounts, "OFF");
  session.Close();

  session.OnDebugMessage = kThrowing;
  session.SetLoginPassword("wrong");
  EXPECT_THROW(session.Open(), HandlerError);
  EXPECT_FALSE(session.GetConnected());
  EXPECT_TRUE(session.TimeChange());
}

}  // namespace
}  // namespace test
