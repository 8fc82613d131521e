#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "tests/embedded/Fixture.h"
#include "tests/embedded/PlainSqlite.h"
#include "tests/embedded/Statement.h"

namespace test {
namespace {

const std::string kEndlessRows = "with recursive n(i) as (select 1 union all select i + 1 from n) ";
const std::string kEndlessInsert = "insert into t " + kEndlessRows + "select i from n where i < 0";

std::string Saved() { return PlainSqlite("test.db", "select group_concat(n) from t"); }

void OpenWithTable(Client& client) {
  client.Open();
  ASSERT_EQ(client.Execute("create table t(n integer)"), Code::Ok) << client.GetMessage();
  ASSERT_EQ(client.Commit(), Code::Ok);
}

int ExecuteLong(Client& client, const std::string& sql, const std::function<void()>& meanwhile) {
  const std::jthread other = client.OnceWaiting(meanwhile);
  return client.Execute(sql);
}

int ExecuteAndCancel(Client& client, const std::string& sql) {
  return ExecuteLong(client, sql, [&] {
    EXPECT_EQ(ENTRY(db_is_working)(&client.sqlca), 1);
    ENTRY(db_cancel_request)(&client.sqlca);
  });
}

TEST(Transaction, OnlyACommitKeepsChanges) {
  Client client;
  OpenWithTable(client);
  client.Execute("insert into t values (1)");
  EXPECT_EQ(Saved(), "NULL");
  client.Commit();
  client.Execute("insert into t values (2)");
  client.Rollback();
  client.Execute("insert into t values (3)");
  client.Call(ENTRY(db_string_disconnect), nullptr);
  EXPECT_EQ(Saved(), "1");
}

TEST(Transaction, ASecondWriterWaitsForABoundedTime) {
  Client first, second;
  OpenWithTable(first);
  first.Execute("insert into t values (1)");
  second.Open();

  second.SetOption("lock_timeout", "30");
  EXPECT_EQ(second.Execute("insert into t values (2)"), Code::Locked);
  second.SetOption("lock_timeout", "600000");
  EXPECT_EQ(ExecuteLong(second, "insert into t values (3)", [&] { first.Commit(); }), Code::Ok);
  second.Commit();
  EXPECT_EQ(Saved(), "1,3");
}

TEST(Transaction, ACancelOrAStopEndsWhateverTakesLong) {
  const std::pair<std::string, bool> requests[] = {{"waitfor delay '01:00:00'", false},
                                                   {kEndlessRows + "select count(*) from n", false},
                                                   {kEndlessInsert, false},
                                                   {"insert into t values (1)", true}};
  for (const auto& [sql, locked] : requests) {
    SCOPED_TRACE(sql);
    std::filesystem::remove("test.db");
    Client client, other;
    OpenWithTable(client);
    client.SetOption("lock_timeout", "600000");
    other.Open();
    if (locked) other.Execute("insert into t values (0)");

    EXPECT_EQ(ExecuteAndCancel(client, sql), Code::Interrupted);
    ENTRY(db_cancel_request)(&client.sqlca);
    EXPECT_EQ(client.sqlca.sqlcode, Code::Interrupted);
    EXPECT_EQ(client.Execute("waitfor delay '00:00:00.010'"), Code::Ok) << "no cancel hits a later request";

    EXPECT_EQ(ExecuteLong(client, sql, [&] { other.Call(ENTRY(db_stop_engine), ""); }),
              Code::ConnectionTerminated);
    EXPECT_EQ(client.Commit(), Code::NotConnected);
  }
}

TEST(Transaction, AStoppedDatabasesTransactionEndsWithItsConnectionsNextCall) {
  Client stopped, writer, owner;
  OpenWithTable(stopped);
  stopped.Execute("insert into t values (1)");
  owner.Open();
  owner.Call(ENTRY(db_stop_engine), "");
  writer.Open();
  writer.SetOption("lock_timeout", "0");
  EXPECT_EQ(writer.Execute("insert into t values (2)"), Code::Locked);
  EXPECT_THAT(writer.GetMessage(), testing::HasSubstr("was stopped"));
  EXPECT_EQ(stopped.Commit(), Code::ConnectionTerminated);
  EXPECT_EQ(writer.Execute("insert into t values (3)"), Code::Ok);

  writer.Call(ENTRY(db_stop_engine), "");
  stopped.Open();
  EXPECT_EQ(stopped.Execute("insert into t values (4)"), Code::Ok) << "the stop itself was that call";
  stopped.Commit();
  EXPECT_EQ(Saved(), "4");
}

TEST(Transaction, LostChangesFailEverythingUntilARollback) {
  Client client;
  OpenWithTable(client);
  ASSERT_EQ(ExecuteAndCancel(client, kEndlessInsert), Code::Interrupted);
  EXPECT_EQ(client.Execute("insert into t values (1)"), Code::Ok) << "nothing came before it";

  ASSERT_EQ(ExecuteAndCancel(client, kEndlessInsert), Code::Interrupted);
  EXPECT_EQ(client.Execute("insert into t values (2)"), Code::TransactionLost);
  EXPECT_EQ(client.Commit(), Code::TransactionLost);
  EXPECT_EQ(client.Commit(), Code::TransactionLost);
  EXPECT_EQ(client.Rollback(), Code::Ok);

  client.Execute("insert into t values (3)");
  EXPECT_EQ(client.Commit(), Code::Ok);
  EXPECT_EQ(Saved(), "3");
}

TEST(Transaction, ACommitThatTheDiskRefusesNeverSucceedsLater) {
  Process writer([] {
    Client client;
    OpenWithTable(client);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{500'000, 500'000};
    setrlimit(RLIMIT_FSIZE, &limit);
    ASSERT_EQ(client.Execute("insert into t " + kEndlessRows + "select i from n limit 100000"), Code::Ok);
    EXPECT_EQ(client.Commit(), Code::FileError);
    EXPECT_EQ(client.Commit(), Code::TransactionLost);
  });
  EXPECT_TRUE(writer.Succeeds());
  EXPECT_EQ(Saved(), "NULL");
}

TEST(Transaction, AKilledWriterLeavesItsCommitsAndNoLock) {
  Process writer([] {
    Client client;
    OpenWithTable(client);
    client.Execute("insert into t values (1)");
    client.Commit();
    client.Execute("insert into t values (2)");
    ExecuteLong(client, kEndlessInsert, [] { Signal("writing"); });
  });
  Await("writing");
  writer.Kill();

  Client client;
  ASSERT_EQ(client.StartEngine("dbf=test.db"), Code::Ok);
  client.Open();
  EXPECT_EQ(client.Execute("insert into t values (3)"), Code::Ok);
  client.Commit();
  EXPECT_EQ(Saved(), "1,3");
}

TEST(Transaction, AnUnfinishedCursorHoldsTheLogBackUntilItsProcessIsKilled) {
  const auto checkpoint = [](Client& client) {
    Statement truncate(client, "pragma wal_checkpoint(truncate)");
    truncate.Open({}, esql::CursorOption::ReadOnly);
    return truncate.Next().substr(0, 1);
  };
  Process reader([] {
    Client client;
    OpenWithTable(client);
    Statement endless(client, kEndlessRows + "select i from n where i > (select count(*) from t)");
    endless.Open({}, esql::CursorOption::ReadOnly);
    endless.Next();
    Signal("reading");
    pause();
  });
  Await("reading");
  Client writer;
  writer.Open();
  writer.SetOption("lock_timeout", "0");
  EXPECT_EQ(writer.Execute("insert into t values (1)"), Code::Ok);
  EXPECT_EQ(writer.Commit(), Code::Ok) << "a writer does not wait";
  EXPECT_EQ(checkpoint(writer), "1") << "the log cannot be emptied";
  reader.Kill();
  EXPECT_EQ(checkpoint(writer), "0");
  EXPECT_EQ(Saved(), "1");
}

TEST(Users, TheOwnerAddsThemAndEachMayChangeHisOwnPassword) {
  Client owner, clerk;
  owner.Open();
  ASSERT_EQ(owner.Execute("grant connect to clerk identified by first"), Code::Ok) << owner.GetMessage();
  owner.Commit();
  EXPECT_EQ(owner.Execute("vacuum"), Code::Ok) << "it copies the passwords: " << owner.GetMessage();
  EXPECT_EQ(clerk.Connect("uid=clerk;pwd=secret"), Code::InvalidLogin);
  ASSERT_EQ(clerk.Connect("uid=Clerk;pwd=first"), Code::Ok);
  // The copy would take the hashes to wherever the process may write.
  for (const char* sql : {"vacuum into 'copy.db'", "VACUUM main INTO 'copy.db'"})
    EXPECT_EQ(clerk.Execute(sql), Code::PermissionDenied) << sql << ": " << clerk.GetMessage();
  EXPECT_FALSE(std::filesystem::exists("copy.db"));
  // A vacuum is one statement like any other, and what follows it is not passed over.
  for (const char* sql : {"vacuum; delete from t", "vacuum; insert into t values (1)"})
    EXPECT_EQ(clerk.Execute(sql), Code::Syntax) << sql << ": " << clerk.GetMessage();

  for (const char* sql :
       {"grant connect to friend identified by x", "grant connect to DBA identified by x",
        "update kestrune_users set user_id = 3 - user_id", "delete from kestrune_users",
        "create table loot as select password_hash from kestrune_users", "drop table kestrune_users",
        "pragma writable_schema = on", "pragma main.'journal_mode'(off)"})
    EXPECT_EQ(clerk.Execute(sql), Code::PermissionDenied) << sql << ": " << clerk.GetMessage();
  EXPECT_EQ(clerk.Execute("attach '" + NewDatabase("other.db") + "' as other"), Code::NotSupported);
  for (const char* password : {"'no;way'", "''", "'   '", "' \t '"})
    EXPECT_EQ(clerk.Execute(std::string("grant connect to clerk identified by ") + password),
              Code::InvalidLogin)
        << password;

  EXPECT_EQ(clerk.Execute("grant connect to clerk identified by second"), Code::Ok);
  clerk.Commit();
  EXPECT_EQ(clerk.Connect("uid=clerk;pwd=first"), Code::InvalidLogin);
  EXPECT_EQ(clerk.Connect("uid=clerk;pwd=second"), Code::Ok);
  EXPECT_EQ(clerk.Connect("dbn=utility_db;uid=clerk;pwd=second"), Code::InvalidLogin);
}

}  // namespace
}  // namespace test
