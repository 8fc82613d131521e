#include <random>

#include "asacomponents/ZelAlert.h"
#include "tests/support/ClientSpy.h"
#include "tests/support/Database.h"
#include "tests/support/Process.h"

namespace test {
namespace {

using namespace kestrune;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

struct Alerts : testing::Test {
  Alerts() {
    vcl::SetApplicationExceptionHandler([this](vcl::TObject*, const std::exception& error) {
      log.push_back(std::string("error ") + error.what());
    });
    MakeAlert();
  }
  ~Alerts() override {
    alert.reset();
    vcl::SetApplicationExceptionHandler({});
  }

  void MakeAlert() {
    alert = std::make_unique<TAsaAlert>();
    alert->SetSession(session.get());
    alert->SetMessageNames("news;prices");
    alert->OnReceive = [this](vcl::TObject*, const std::string& name, const std::string& text, int param) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      log.push_back(name + ":" + text + ":" + std::to_string(param));
    };
    alert->OnStopped = [this](vcl::TObject*) { log.emplace_back("stopped"); };
  }

  /// Serves the main thread until `count` things have happened, and takes them.
  std::vector<std::string> Await(std::size_t count) {
    Eventually([&] {
      vcl::CheckSynchronize();
      return log.size() >= count;
    });
    return std::exchange(log, {});
  }

  /// The number of calls prepared for an alert procedure.
  int CallsOf(const std::string& procedure) const {
    return static_cast<int>(std::ranges::count_if(spy.Calls("dbpp_prepare"), [&](const std::string& call) {
      return call.find(procedure + "(") != std::string::npos;
    }));
  }

  const std::thread::id mainThread = std::this_thread::get_id();
  Database database;
  ClientSpy spy;
  std::unique_ptr<TAsaSession> session = database.Connect(ClientSpy::File());
  std::unique_ptr<TAsaAlert> alert;
  std::vector<std::string> log;
};

TEST_F(Alerts, ArriveInOrderWhateverBecomesOfTheSendersTransaction) {
  alert->Start();
  alert->Start();
  session->StartTransaction();
  alert->Send("prices", "über 語", -1);
  alert->Send("news", "", 2);
  session->Rollback();
  EXPECT_THAT(Await(2), ElementsAre("prices:über 語:-1", "news::2"));

  alert->Stop();
  EXPECT_FALSE(alert->IsWaiting());
  EXPECT_THAT(Await(1), ElementsAre("stopped"));
  EXPECT_EQ(CallsOf("zv_alert_unsubscribe"), 1);
  EXPECT_RAISES(alert->Send("news", "", 0), EAsaAlertException, "No subscribers registered for this message");
  alert->Clear("news");
}

TEST(AlertOfAnotherProcess, ArrivesInTheMainThread) {
  Process sender([] {
    Await("listening");
    const Database database;
    const auto session = database.Connect();
    TAsaAlert alert;
    alert.SetSession(session.get());
    alert.Send("news", "from afar", 7);
  });
  const Database database;
  const auto session = database.Connect();
  TAsaAlert alert;
  alert.SetSession(session.get());
  alert.SetMessageNames("news");
  std::string received;
  alert.OnReceive = [&](vcl::TObject*, auto&, const std::string& text, int) { received = text; };
  alert.Start();
  Signal("listening");
  EXPECT_TRUE(vcl::CheckSynchronize(std::chrono::seconds(60)));
  EXPECT_EQ(received, "from afar");
  EXPECT_TRUE(sender.Succeeds());
}

TEST_F(Alerts, SubscribeByNamesByUserOrByBoth) {
  alert->SetMessageNames(" a ");
  for (const auto& [type, text] :
       {std::pair{mtByNames, " a "}, {mtByUserID, "owner"}, {mtByUserIDAndNames, "a ;owner"}}) {
    EXPECT_EQ(alert->SubscribingFor(), "");
    alert->SetSubscriptionType(type);
    alert->Start();
    EXPECT_EQ(alert->SubscribingFor(), text);
    alert->Send(type == mtByNames ? "a" : "owner", "hello", 0);
    alert->Stop();
  }
}

TEST_F(Alerts, NeedASessionThatCanConnect) {
  session->SetLoginPassword("wrong");
  EXPECT_RAISES(alert->Start(), EAsaException, "-103");
  EXPECT_FALSE(alert->IsWaiting());
  session->SetLoginPassword(Database::kPassword);
  alert->Start();
  session.reset();
  EXPECT_RAISES(alert->Stop(), EVeluneException, "The session property is not linked to a session");
  alert.reset();
  vcl::CheckSynchronize();
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(Alerts, ATimeoutHandlerMayEndTheListener) {
  alert->SetTimeout(1);
  alert->OnTimeout = [this](vcl::TObject*, bool& goOn) {
    log.emplace_back(goOn ? "timeout" : "");
    goOn = false;
  };
  alert->Start();
  EXPECT_THAT(Await(2), ElementsAre("timeout", "stopped"));
}

TEST_F(Alerts, StopReturnsThoughItsFirstCancelCameBeforeTheReceive) {
  std::atomic<bool> beforeReceive = false;
  std::atomic<bool> cancelled = false;
  spy.Hooks.db_is_working = [&](esql::Tsqlca* area) {
    const auto working = spy.Real.db_is_working(area);
    cancelled = true;
    return working;
  };
  spy.Hooks.dbpp_execute_into = [&](auto... arguments) {
    if (CallsOf("zv_alert_receive") > 0 && !beforeReceive.exchange(true))
      Eventually([&] { return cancelled.load(); });
    spy.Real.dbpp_execute_into(arguments...);
  };
  alert->Start();
  ASSERT_TRUE(Eventually([&] { return beforeReceive.load(); }));
  alert->Stop();
  EXPECT_THAT(Await(1), ElementsAre("stopped"));
}

TEST_F(Alerts, StopMayComeWhileTheListenerFindsItsConnectionLost) {
  for (int round = 0; round < 20; ++round) {
    spy.Clear();
    spy.Fail("dbpp_execute_into", esql::Code::ConnectionTerminated, 2);
    alert->Start();
    ASSERT_TRUE(Eventually([&] { return spy.Calls("dbpp_execute_into").size() >= 2; }));
    alert->Stop();
    EXPECT_THAT(Await(2), ElementsAre("stopped", HasSubstr("error Error -308")));
  }
}

TEST_F(Alerts, AnOldEngineIsStoppedThroughItsProcedure) {
  spy.Hooks.db_connection_info = [](auto, auto, esql::Tsqlda* descriptor) -> std::uint16_t {
    std::strcpy(static_cast<char*>(descriptor->Entries()[0].sqldata), "6.0.4");
    return 1;
  };
  alert->Start();
  alert->Stop();
  EXPECT_EQ(CallsOf("zv_alert_stop"), 1);
  EXPECT_THAT(Await(1), ElementsAre("stopped"));
}

TEST_F(Alerts, StartStraightAfterStopGivesAWorkingListener) {
  alert->Start();
  alert->Stop();
  alert->Start();
  vcl::CheckSynchronize();
  alert->Send("news", "again", 0);
  EXPECT_THAT(Await(2), ElementsAre("stopped", "news:again:0"));
  alert->Stop();
  EXPECT_THAT(Await(1), ElementsAre("stopped"));
}

TEST_F(Alerts, WhatEndsTheListenerIsReportedAfterOnStopped) {
  alert->OnReceive = [](vcl::TObject*, auto&, auto&, int) { throw std::runtime_error("handler"); };
  alert->Start();
  alert->Send("news", "", 0);
  EXPECT_THAT(Await(2), ElementsAre("stopped", "error handler"));

  spy.Fail("dbpp_execute_into", esql::Code::ConnectionTerminated, 2);
  alert->Start();
  EXPECT_THAT(Await(2), ElementsAre("stopped", HasSubstr("error Error -308")));

  spy.Fail("dbpp_execute_into", esql::Code::Truncated);
  alert->Start();
  EXPECT_THAT(Await(2), ElementsAre("stopped", HasSubstr("error Warning")));

  alert->SetMessageNames("");
  spy.Clear();
  alert->Start();
  EXPECT_THAT(Await(2), ElementsAre("stopped", "error The message-name is unknown"));
  EXPECT_EQ(CallsOf("zv_alert_receive") + CallsOf("zv_alert_unsubscribe"), 0);
}

TEST_F(Alerts, TheOwnersNameIsQuotedUnlessItIsPlain) {
  std::string lookUp;
  spy.Hooks.dbpp_prepare_describe_12 = [&](auto area, auto nil, auto program, auto number, const char* text,
                                           auto... rest) {
    const bool isLookUp = std::string_view(text).starts_with("select user_name");
    spy.Real.dbpp_prepare_describe_12(area, nil, program, number, isLookUp ? lookUp.c_str() : text, rest...);
  };
  const std::pair<const char*, std::string> cases[] = {{"select 'ann'", "ann."},
                                                       {"select 'select'", "\"select\"."},
                                                       {"select 'x\"(); y'", "\"x\"\"(); y\"."},
                                                       {"no query", ""}};
  for (const auto& [query, prefix] : cases) {
    lookUp = query;
    MakeAlert();
    try {
      alert->Clear("news");
    } catch (const EAsaException&) {
      // No such user owns the procedure.
    }
    EXPECT_EQ(session->GetLastStatement(), "?=call " + prefix + "zv_alert_clear(?)");
  }
}

TEST_F(Alerts, NullOutputsArriveEmpty) {
  spy.Hooks.dbpp_execute_into = [&](auto area, auto nil, auto program, auto number, auto in,
                                    esql::Tsqlda* out) {
    spy.Real.dbpp_execute_into(area, nil, program, number, in, out);
    for (esql::Tsqlvar& output : out->UsedEntries().subspan(1)) output.SetIndicator(esql::kNullIndicator);
  };
  alert->Start();
  alert->Send("news", "lost", 5);
  EXPECT_THAT(Await(1), ElementsAre("::0"));
  alert.reset();
}

TEST_F(Alerts, AMessageTooLongToReceiveIsRefusedToItsSender) {
  alert->Start();
  const std::string longest(32'000, 'x');
  alert->Send("news", longest, 0);
  EXPECT_THAT(Await(1), ElementsAre(SizeIs(longest.size() + 7)));
  EXPECT_THROW(alert->Send("news", longest + longest, 0), EAsaException);
  alert->Send("news", "short", 0);
  EXPECT_THAT(Await(1), ElementsAre("news:short:0"));
}

TEST_F(Alerts, SurviveAnyOrderOfStartSendStopAndDestroyFromAnywhere) {
  std::mt19937 random(7);
  int running = 0;  // Starts of this component whose `OnStopped` is still to come.
  int depth = 0;
  std::function<void()> act;
  const auto adopt = [&] {
    running = 0;
    alert->OnReceive = [&](vcl::TObject*, auto&, auto&, int) { act(); };
    alert->OnStopped = [&](vcl::TObject*) {
      --running;
      act();
    };
  };
  act = [&] {
    const vcl::ScopedValue nested(depth, depth + 1);
    for (int steps = depth > 3 ? 0 : 2; steps > 0; --steps) {
      switch (random() % 8) {
        case 0:
        case 1:
          if (running == 0) ++running, alert->Start();
          break;
        case 2: alert->Stop(); break;
        case 3: MakeAlert(), adopt(); break;
        case 4: vcl::CheckSynchronize(std::chrono::milliseconds(2)); break;
        default:
          if (alert->IsWaiting()) alert->Send("news", "", 0);
      }
    }
  };
  adopt();
  for (int round = 0; round < 300; ++round) {
    act();
    vcl::CheckSynchronize(std::chrono::milliseconds(1));
  }

  act = [] {};
  alert->Stop();
  EXPECT_TRUE(Eventually([&] {
    vcl::CheckSynchronize();
    return running == 0;
  }));
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(Alerts, AHandlerMayRestartOrDestroyTheComponent) {
  alert->OnReceive = [this](vcl::TObject*, auto&, const std::string& text, int) {
    log.push_back(text);
    if (text == "destroy") return alert.reset();
    alert->Stop();
    alert->Start();
  };
  alert->Start();
  alert->Send("news", "restart", 0);
  EXPECT_THAT(Await(2), ElementsAre("restart", "stopped"));
  alert->Send("news", "destroy", 0);
  EXPECT_THAT(Await(1), ElementsAre("destroy"));
  EXPECT_FALSE(vcl::CheckSynchronize());
}

}  // namespace
}  // namespace test
