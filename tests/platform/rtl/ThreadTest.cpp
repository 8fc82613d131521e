#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Thread.h"
#include "tests/support/Testing.h"

namespace vcl {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

class TWorker : public TThread {
 public:
  explicit TWorker(std::function<void(TWorker&)> work) : FWork(std::move(work)) {}
  ~TWorker() override {
    Terminate();
    WaitFor();
  }

  using TThread::Synchronize;

 private:
  void Execute() override { FWork(*this); }

  std::function<void(TWorker&)> FWork;
};

class Thread : public testing::Test {
 protected:
  Thread() {
    SetApplicationExceptionHandler(
        [this](TObject*, const std::exception& error) { Log.emplace_back(error.what()); });
    SetWakeMainThread([this] { ++WakeUps; });
  }

  ~Thread() override {
    Worker.reset();
    SetWakeMainThread({});
    SetApplicationExceptionHandler({});
  }

  void Start(std::function<void(TWorker&)> work) {
    Worker = std::make_unique<TWorker>(std::move(work));
    Worker->OnTerminate = [this](TObject*) { Log.emplace_back("ended"); };
    Worker->Start();
  }

  void ServeUntilLogged(std::size_t entries) {
    while (Log.size() < entries) ASSERT_TRUE(CheckSynchronize(60s));
  }

  std::vector<std::string> Log;
  std::atomic<int> WakeUps = 0;
  std::unique_ptr<TWorker> Worker;
};

TEST_F(Thread, HandsOverToTheMainThreadAndWaitsForIt) {
  const auto main = std::this_thread::get_id();
  Start([&](TWorker& self) {
    int answer = 0;
    EXPECT_TRUE(self.Synchronize([&] {
      EXPECT_EQ(std::this_thread::get_id(), main);
      EXPECT_TRUE(self.IsSynchronizing());
      answer = 42;
    }));
    EXPECT_EQ(answer, 42);
  });
  ServeUntilLogged(1);
  EXPECT_FALSE(Worker->IsSynchronizing());
  EXPECT_FALSE(CheckSynchronize(1ms));
  Worker->WaitFor();
  EXPECT_THROW(Worker->Start(), EInvalidOperation);
}

TEST_F(Thread, AnErrorOfAHandOverEndsExecuteAndIsReportedAfterTheNotice) {
  Start([](TWorker& self) {
    self.Synchronize([] { throw Exception("failed"); });
    ADD_FAILURE();
  });
  ServeUntilLogged(2);
  EXPECT_THAT(Log, ElementsAre("ended", "failed"));
}

TEST_F(Thread, WaitingDropsItsOwnHandOversOnly) {
  TWorker bystander([&](TWorker& self) { self.Synchronize([&] { Log.emplace_back("bystander"); }); });
  bystander.Start();
  ASSERT_TRUE(test::Eventually([&] { return WakeUps == 1; }));
  Start([&](TWorker& self) {
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(self.Synchronize([&] { Log.emplace_back("dropped"); }));
  });
  ASSERT_TRUE(test::Eventually([&] { return WakeUps == 2; }));
  Worker->WaitFor();
  EXPECT_THAT(Log, IsEmpty());

  Worker->DeliverNotice();
  Worker->DeliverNotice();
  CheckSynchronize();
  EXPECT_THAT(Log, ElementsAre("ended", "bystander"));
}

TEST_F(Thread, AWaitWithALimitMayBeRepeatedAndDestructionWithdrawsTheNotice) {
  TEvent proceed;
  Start([&](TWorker&) { proceed.WaitFor(60s); });
  EXPECT_FALSE(Worker->WaitFor(1ms));
  proceed.SetEvent();
  EXPECT_TRUE(Worker->WaitFor(60s));
  Worker.reset();
  EXPECT_FALSE(CheckSynchronize());
}

TEST_F(Thread, MayBeDestroyedInsideItsOwnHandOver) {
  Start([&](TWorker& self) {
    EXPECT_FALSE(self.Synchronize([this] {
      Worker.reset();
      throw Exception("nobody waits");
    }));
  });
  ServeUntilLogged(1);
  EXPECT_FALSE(CheckSynchronize());
  EXPECT_THAT(Log, ElementsAre("nobody waits"));
}

TEST_F(Thread, MayBeDestroyedInsideItsNoticeOrAtAnyOtherMoment) {
  for (int round = 0; round < 300; ++round) {
    Start([](TWorker& self) {
      for (int i = 0; i < 3 && !self.GetTerminated(); ++i) self.Synchronize([] {});
    });
    Worker->OnTerminate = [this](TObject*) { Worker.reset(); };
    for (int served = 0; served < round % 5 && Worker; ++served) ASSERT_TRUE(CheckSynchronize(60s));
    Worker.reset();
    ASSERT_FALSE(CheckSynchronize());
  }
}

TEST_F(Thread, AnEventLoopThatComesLateIsWokenForWhatIsWaiting) {
  Start([](TWorker&) {});
  Worker->WaitFor();
  bool woken = false;
  SetWakeMainThread([&] { woken = true; });
  EXPECT_TRUE(woken);
}

TEST(Event, StaysSet) {
  TEvent event;
  EXPECT_FALSE(event.WaitFor(1ms));
  event.SetEvent();
  EXPECT_TRUE(event.WaitFor(60s));
  EXPECT_TRUE(event.WaitFor(0ms));
}

}  // namespace
}  // namespace vcl
