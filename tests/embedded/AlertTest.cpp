/*
 * Tests the database's alert procedures, with which connections and processes notify each other by
 * name. Subscribe gives a handle, send queues an alert for the subscribers of its name, and
 * receive takes the next one from the handle or waits for it. The helpers turn a call's return
 * value and outputs into one text with commas, so a check compares code, name, text and number
 * together. Alerts belong to one database, ignore transactions and end with the subscribing
 * connection or process.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include "platform/windows/Descriptor.h"
#include "tests/embedded/Statement.h"

namespace test {
namespace {

using testing::StartsWith;

// For receive, 0 means waiting for ever and a negative timeout means returning at once.
constexpr int kWithoutLimit = 0;
constexpr int kWithoutWaiting = -1;
// The code -4 with all three outputs null. The procedure clear returns the same code when it finds
// nothing to remove.
const std::string kNoneWaiting = "-4,NULL,NULL,NULL";

/// The return value and the outputs.
std::string Call(Client& client, const std::string& procedure, Hosts arguments) {
  // One marker is written before the loop, so a call needs at least one argument. Two arguments
  // give "?,?".
  std::string places = "?";
  for (std::size_t i = 1; i < arguments.size(); ++i) places += ",?";
  // Added only after the markers are counted: this place receives the return value, which stands
  // outside the brackets.
  arguments.insert(arguments.begin(), nullptr);
  return Statement(client, "?=call dba.zv_alert_" + procedure + "(" + places + ")")
      .Execute(std::move(arguments));
}

// The number is the handle, or a negative code when the subscription is refused.
int Subscribe(Client& client, const char* names) { return std::stoi(Call(client, "subscribe", {names})); }

std::string Receive(Client& client, int handle, int timeout = kWithoutWaiting) {
  return Call(client, "receive", {handle, timeout, nullptr, nullptr, nullptr});
}

using Alert = SqlTest;

TEST_F(Alert, ProceduresAreInTheCatalogue) {
  EXPECT_EQ(Select("select user_name, count(*) from sys.sysprocedure, sys.sysuserperms "
                   "where creator=user_id and proc_name like 'zv_alert_%'"),
            "dba,6");
}

TEST_F(Alert, ReachesEachSubscriberOfItsNameOnceAndInOrder) {
  // Spaces, case and empty entries do not count, and orders, though named twice, must deliver each
  // alert once.
  const int both = Subscribe(client, " orders ;Stock;ORDERS;");
  const int stock = Subscribe(client, "stock");
  EXPECT_EQ(Call(client, "send", {"Orders", Host::Unicode("Ωmega"), 1}), "0");
  EXPECT_EQ(Call(client, "send", {"stock", nullptr, nullptr}), "0");
  // Subscribes after both sends and must therefore find nothing.
  const int late = Subscribe(client, "stock");

  // The name comes back as the sender wrote it, not as the subscriber did.
  EXPECT_EQ(Receive(client, both), "0,Orders,Ωmega,1");
  EXPECT_EQ(Receive(client, both), "0,stock,NULL,NULL");
  EXPECT_EQ(Receive(client, stock), "0,stock,NULL,NULL");
  for (const int handle : {both, stock, late}) EXPECT_EQ(Receive(client, handle), kNoneWaiting);
}

TEST_F(Alert, IsApartFromTransactionsAndFromOtherDatabases) {
  Given({"create table t(n integer)"});
  Client listener, stranger;
  listener.Open();
  const int handle = Subscribe(listener, "a");
  stranger.StartEngine("dbf=" + NewDatabase("other.db"));
  stranger.Connect("eng=other;uid=dba;pwd=secret");
  // A subscriber to this name exists, but in another database, so the sender is told that there is
  // none.
  EXPECT_EQ(Call(stranger, "send", {"a", "", 0}), "-6");
  EXPECT_EQ(Call(stranger, "stop", {handle}), "-1");

  client.Execute("insert into t values (1)");
  Call(client, "send", {"a", "first", 1});
  Call(client, "send", {"a", "second", 2});
  // Must not remove the two alerts of the same name that are waiting in the first database.
  EXPECT_EQ(Call(stranger, "clear", {"a"}), "-4");
  EXPECT_EQ(Receive(listener, handle), "0,a,first,1");
  // The insert began a transaction before the alerts were sent. The second is received after the
  // rollback, so sending is not undone with it.
  client.Rollback();
  EXPECT_EQ(Receive(listener, handle), "0,a,second,2");
}

TEST_F(Alert, ReturnsItsCodes) {
  EXPECT_EQ(Subscribe(client, " ; "), -3);
  EXPECT_EQ(Call(client, "send", {nullptr, "", 0}), "-3");
  EXPECT_EQ(Call(client, "clear", {" "}), "-3");
  EXPECT_EQ(Call(client, "send", {"a", "", 0}), "-6");

  const int handle = Subscribe(client, "a;b");
  for (const char* name : {"a", "b", "a"}) Call(client, "send", {name, "", 0});
  // Removes both alerts named a, whatever the case, and leaves b between them in the queue.
  EXPECT_EQ(Call(client, "clear", {"A"}), "0");
  EXPECT_EQ(Call(client, "clear", {"a"}), "-4");
  EXPECT_EQ(Call(client, "stop", {handle}), "0");
  // The stop is reported before the waiting alert b and only once: the next receive gets b.
  EXPECT_THAT(Receive(client, handle), StartsWith("-2,"));
  EXPECT_EQ(Receive(client, handle), "0,b,,0");

  Client other;
  other.Open();
  // A handle can be received from and unsubscribed only by the connection that made it.
  EXPECT_THAT(Receive(other, handle), StartsWith("-1,"));
  EXPECT_EQ(Call(other, "unsubscribe", {handle}), "-1");
  EXPECT_EQ(Call(client, "unsubscribe", {handle}), "0");
  EXPECT_EQ(Call(client, "send", {"a", "", 0}), "-6");

  // All 256 places are filled by one connection, and the other is then refused, so the limit is
  // shared. Disconnecting gives the places back.
  for (int i = 0; i < 256; ++i) ASSERT_GE(Subscribe(other, "a"), 0);
  EXPECT_EQ(Subscribe(client, "a"), -7);
  other.Call(ENTRY(db_string_disconnect), nullptr);
  EXPECT_GE(Subscribe(client, "a"), 0);
}

TEST_F(Alert, RefusesATextThatNobodyCouldReceive) {
  Given({"create variable long_text long varchar", "set long_text = hex(zeroblob(20000))"});
  // The text has 40000 characters, two for each of the 20000 bytes. Nobody subscribes to the name,
  // yet the length is reported and not the -6 for a missing subscriber.
  EXPECT_EQ(Call(client, "send", {"a", Host::Variable("long_text"), 0}), Failed(Code::TooLong));
}

TEST_F(Alert, AReceiveWaitsIdlyUntilItsTimeIsUp) {
  const int handle = Subscribe(client, "a");
  Call(client, "send", {"a", "", 0});
  Receive(client, handle);

  const auto start = std::chrono::steady_clock::now();
  // Counts processor time, not elapsed time. Using less than a quarter of a second while at least
  // one second passes rules out a busy loop.
  const std::clock_t processorTime = std::clock();
  EXPECT_THAT(Receive(client, handle, 1), StartsWith("-5,"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_LT(std::clock() - processorTime, CLOCKS_PER_SEC / 4);
}

TEST_F(Alert, AWaitingReceiveEndsByAnAlertAStopACancelOrADrop) {
  Client other;
  other.Open();
  const int handle = Subscribe(client, "a");
  // The order matters: the first three leave the connection usable for the next wait, while the
  // last one ends it.
  const std::pair<std::function<void()>, std::string> ends[] = {
      {[&] {
         Call(other, "send", {"a", "b", 1});
       },
       "0,a,b,1"},
      {[&] { Call(other, "stop", {handle}); }, "-2,NULL,NULL,NULL"},
      {[&] { std::invoke(ENTRY(db_cancel_request), &client.sqlca); }, Failed(Code::Interrupted)},
      {[&] { other.Call(ENTRY(db_stop_database), ""); }, Failed(Code::ConnectionTerminated)}};
  for (const auto& [action, expected] : ends) {
    // The action runs on another thread once the client is waiting, and that thread is joined
    // before the next round.
    const std::jthread thread = client.OnceWaiting(action);
    EXPECT_EQ(Receive(client, handle, kWithoutLimit), expected);
  }
}

TEST(AlertsBetweenProcesses, ArriveInOrderUntilTheSubscriberDies) {
  constexpr int kAlerts = 200;
  Process subscriber([] {
    Client client;
    client.Open();
    const int handle = Subscribe(client, "count");
    // The sender must not start earlier, as an alert sent before the subscription would not reach
    // this process.
    Signal("subscribed");
    for (int i = 0; i < kAlerts; ++i)
      ASSERT_EQ(Receive(client, handle, kWithoutLimit), "0,count,," + std::to_string(i));
    Signal("received");
    // Keeps the process and its subscription alive, so that only the kill can be the reason for
    // the final -6.
    pause();
  });
  Await("subscribed");
  Client client;
  client.Open();
  // The sender has a subscription too, but under another name, which must not count as a receiver.
  Subscribe(client, "something else");
  for (int i = 0; i < kAlerts; ++i) ASSERT_EQ(Call(client, "send", {"count", "", i}), "0");
  Await("received");
  subscriber.Kill();
  EXPECT_EQ(Call(client, "send", {"count", "", 0}), "-6");
}

TEST(AlertsBetweenProcesses, ASenderStoppedInTheMidstOfASendHoldsOthersUpOnlyUntilTheLockTimeoutOrACancel) {
  const std::string login = "eng=test;dbn=test;uid=dba;pwd=secret";
  Process sender([] {
    Client client;
    client.Open();
    Signal("sending");
    while (true) Call(client, "send", {"a", "", 0});
  });
  Await("sending");
  Client client, other;
  ASSERT_EQ(client.Connect(login), Code::Ok);
  ASSERT_EQ(client.SetOption("lock_timeout", "100"), Code::Ok);
  // The lock on this folder tells whether the other process is in the midst of a send.
  const win::Descriptor folder(open(PathOf("kestrune").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(Eventually([&] {
    sender.Suspend();
    // Stopping the sender hits a random moment. If the lock is free, the sender was stopped
    // outside the critical part: the lock is released, the sender runs on and the attempt is
    // repeated. If it is taken, the sender stays stopped while holding it.
    if (flock(folder.Get(), LOCK_EX | LOCK_NB) != 0) return true;
    flock(folder.Get(), LOCK_UN);
    sender.Resume();
    return false;
  })) << "the sender is stopped while it holds the lock of the folder in which processes meet";

  EXPECT_EQ(Call(client, "send", {"a", "", 0}), Failed(Code::Locked));
  {
    const std::jthread stop = other.OnceWaiting([&] { std::invoke(ENTRY(db_cancel_request), &other.sqlca); });
    // Connecting needs the same lock and waits for the stopped sender until the cancel ends it.
    // The block around it joins the cancelling thread before the sender goes on.
    EXPECT_EQ(other.Connect(login), Code::Interrupted);
  }
  sender.Resume();
  EXPECT_EQ(other.Connect(login), Code::Ok);
  // The sender takes the lock again and again, so a longer timeout keeps normal contention from
  // being reported as Locked.
  ASSERT_EQ(client.SetOption("lock_timeout", "10000"), Code::Ok);
  EXPECT_EQ(Call(client, "send", {"a", "", 0}), "-6") << "while the sender sends on";
}

}  // namespace
}  // namespace test
