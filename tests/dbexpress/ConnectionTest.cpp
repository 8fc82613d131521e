/*
 * Checks the driver from connecting to disconnecting, through its interfaces, its raw function
 * tables and its trace callback. The fixture starts shop.db and connects to it before each body,
 * so a second `Host` can reach the same running database by the name "shop". Rows come back as
 * lines of text; a failure comes back as a result code, with its text kept on the object until
 * `TakeError` takes it. Each `Host` has a single connection, which must be disconnected before it
 * connects elsewhere.
 */
#include "tests/dbexpress/Host.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using DriverConnection = ConnectedHost;

/// The function in slot `slot` of an object's table, as a host in another language would find it.
template <class Function>
Function* Slot(void* object, int slot) {
  // The first word of the object is the address of its function table, and slots count from 0. A
  // caller must pass the object again as the first argument, since a plain function has no `this`.
  return reinterpret_cast<Function*>((*static_cast<void***>(object))[slot]);
}

TEST(DriverInterface, IsATableOfPlainFunctionsWithCountedReferences) {
  ISQLDriver* driver = nullptr;
  // The slot numbers below are part of the contract: a function added or moved ahead of them in an
  // interface would make these calls land on the wrong one.
  ASSERT_EQ(LoadDriver()("dblib7.dll", "unused", driver), kSuccess);
  using Make = Word(void*, void**);
  using Count = Integer(void*);
  void* connection = nullptr;
  void* command = nullptr;
  void* metaData = nullptr;
  ASSERT_EQ(Slot<Make>(driver, 3)(driver, &connection), 0);
  ASSERT_EQ(Slot<Make>(connection, 5)(connection, &command), 0);
  ASSERT_EQ(Slot<Make>(connection, 6)(connection, &metaData), 0);
  EXPECT_EQ(Slot<Word(void*, Integer, LongInt)>(driver, 4)(driver, 3, 1), 0);
  EXPECT_EQ(Slot<Word(void*, Integer, LongInt)>(driver, 4)(driver, 2, 1), 5);

  // Starting from its own address, which is not null, the variable shows that the failing call
  // really writes null into it.
  void* cursor = &cursor;
  SmallInt length = 0;
  EXPECT_EQ(Slot<Make>(command, 8)(command, &cursor), 256);
  EXPECT_EQ(cursor, nullptr);
  Slot<Word(void*, SmallInt*)>(command, 14)(command, &length);
  // The announced length counts the line end but not the closing zero, which is why `TakeError`
  // adds one to it for its buffer.
  EXPECT_EQ(length, std::strlen("The statement is not prepared\r\n"));

  // Each object starts with the one reference from its making; slot 0 adds a second, slot 1
  // returns the third, and three calls of slot 2 count down to 0. Children go before their
  // parents, so that no reference held by a child can disturb the count of its parent.
  for (void* object : {metaData, command, connection, static_cast<void*>(driver)}) {
    void* same = nullptr;
    EXPECT_EQ(Slot<Integer(void*, const Guid*, void**)>(object, 0)(object, &kUnknownId, &same), 0);
    EXPECT_EQ(same, object);
    EXPECT_EQ(Slot<Count>(object, 1)(object), 3);
    for (const int left : {2, 1, 0}) EXPECT_EQ(Slot<Count>(object, 2)(object), left);
  }
}

TEST_F(DriverConnection, ReachesARunningDatabaseByNameOrByParameters) {
  Query("create table t(a char(5))");
  Query("insert into t values('ab  ')");
  // The value tells whether trimblanks took effect. In the second case names ignore case and
  // blanks, pieces that are empty or lack "=" are passed over, and the first trimblanks beats the
  // later "off". In the third, the setting stands inside brackets or quotes and so is no
  // parameter. "yes" does not switch it on. The quote in the middle of it's opens no group, so the
  // setting after it still counts.
  const std::pair<const char*, const char*> cases[] = {
      {"shop", "ab  "},
      {" eng=shop;;;dbn=shop;dropped; TrimBlanks = ON;trimblanks=off", "ab"},
      {"links=(tcpip{a=1;trimblanks=1});start='x;trimblanks=1';eng=shop", "ab  "},
      {"eng=shop;trimblanks=yes", "ab  "},
      {"pwd=it's;trimblanks=on;eng=shop", "ab"},
  };
  Host other;
  for (const auto& [server, value] : cases) {
    Require(other.connection->connect(server, "dba", "secret"), *other.connection);
    EXPECT_THAT(other.Query("select a from t"), ElementsAre(value)) << server;
    // The same host serves all cases, and connecting again without this would be refused.
    other.connection->disconnect();
  }
}

TEST_F(DriverConnection, AStartedDatabaseIsTheOneNamedWhateverElseRuns) {
  Query("create table in_shop(a int)");
  const std::string tables = "select table_name from sys.systable where creator = 1";
  int number = 0;
  // shop is already running and holds in_shop, so a connect that followed the names to it instead
  // of to the file would list that table.
  for (const char* names : {"", "eng=shop", "eng=shop;dbn=alias", "eng=own;dbn=shop"}) {
    Host other;
    // The counter gives each pass a file of its own, hence an empty database; the blank in the
    // file name has to survive in the connection string too.
    other.Connect("other " + std::to_string(++number) + ".db", names);
    EXPECT_THAT(other.Query(tables), ElementsAre()) << names;
  }

  Host aliased;
  Host client;
  aliased.Connect("stock.db", "eng=shop;dbn=alias2");
  aliased.Query("create table in_stock(a int)");
  // No file is given here: the two names alone must lead to the database that `aliased` started,
  // and in_stock proves that they do.
  Require(client.connection->connect("eng=shop;dbn=alias2", "dba", "secret"), *client.connection);
  EXPECT_THAT(client.Query(tables), ElementsAre("in_stock"));
}

TEST_F(DriverConnection, RefusesToConnectAgainWhileConnected) {
  Query("create table t(a integer)");
  // Without autocommit the insert stays open, so the refused connects below would show if they
  // committed it or rolled it back.
  Require(connection->SetOption(eConnAutoCommit, 0), *connection);
  Query("insert into t values(1)");
  std::ofstream(PathOf("b.db"), std::ios::app).flush();
  const std::string b = "servertype=server;dbf=" + PathOf("b.db");
  // A new file, a name, a wrong password and the database already in use all get the same message,
  // so the refusal does not depend on where the call would have led.
  const std::pair<std::string, const char*> cases[] = {
      {b, "secret"}, {"eng=b;dbn=b", "secret"}, {b, "wrong"}, {"shop", "secret"}};
  for (const auto& [server, password] : cases) {
    EXPECT_EQ(connection->connect(server.c_str(), "dba", password), kDriverError) << server;
    EXPECT_THAT(TakeError(*connection), HasSubstr("disconnect it before connecting again"));
  }
  // The row is still there, and the rollback then removes it: the transaction outlived the
  // refusals unchanged.
  EXPECT_THAT(Query("select a from t"), ElementsAre("1"));
  Require(connection->rollback(0), *connection);
  EXPECT_THAT(Query("select a from t"), ElementsAre());

  Require(connection->disconnect(), *connection);
  // The file refused above is accepted after the disconnect, and the empty list shows that this is
  // not shop, which holds t.
  Require(connection->connect(b.c_str(), "dba", "secret"), *connection);
  EXPECT_THAT(Query("select table_name from sys.systable where creator = 1"), ElementsAre());
}

TEST_F(DriverConnection, EndsEachParameterWhereTheLibraryDoes) {
  // The library takes the value of a file or a name as it is written, quotes and all.
  Host quoted;
  quoted.Connect("it's.db");
  quoted.Query("create table here(a int)");
  Host byName;
  Require(byName.connection->connect("it's", "dba", "secret"), *byName.connection);
  EXPECT_THAT(byName.Query("select table_name from sys.systable where creator = 1"), ElementsAre("here"));

  // Any other value that opens a group must close it, or it would take the login with it.
  Host other;
  // The first user is a quote and the password holds a closing bracket. Either could close the
  // open group if the login were joined on before the check, so the server text must be judged by
  // itself.
  for (const auto& [server, user] :
       {std::pair{"'=", "'"}, {"(uid=au;pwd=3;pwd=(", "dba"}, {"eng=shop;links=tcpip(host=x", "dba"}}) {
    EXPECT_EQ(other.connection->connect(server, user, "sec)ret"), kDriverError) << server;
    EXPECT_EQ(TakeError(*other.connection), "The server name has a quote or bracket that is not closed\r\n");
  }
}

TEST_F(DriverConnection, KeepsItsErrorsOneToALineUntilTheyAreRead) {
  Host other;
  EXPECT_EQ(other.connection->connect("shop", "dba", "wrong"), kDriverError);
  EXPECT_EQ(other.connection->connect("nowhere", "dba", "secret"), kDriverError);
  // Both failures are kept in the order they happened, the refused password before the unknown
  // server, and one read takes both.
  EXPECT_THAT(TakeError(*other.connection),
              testing::MatchesRegex("Error -103: [^\n]*\r\nError -100: [^\n]*\r\n"));
  EXPECT_EQ(TakeError(*other.connection), "");

  // Making the host succeeds even with no usable library; the failure appears when it connects.
  for (const char* library : {static_cast<const char*>(nullptr), "missing.dll"}) {
    Host without(library);
    EXPECT_RAISES(without.Connect(), std::runtime_error,
                  "256: Could not load the Database Interface library");
  }
  Host(KESTRUNE_LIB_DIR "/dblib7.dll").Connect();
}

TEST_F(DriverConnection, CutsItsErrorsToWhatItCanAnnounce) {
  // Nothing is prepared, so each call fails and adds to the messages. At just 17 characters each,
  // 2000 of them make 34000, more than a SmallInt can announce.
  for (int i = 0; i < 2000; ++i) command->execute(cursor.Out());
  // `TakeError` sizes its buffer by the announced length, so the text written must be cut to the
  // same 32767 characters or it would overrun.
  EXPECT_EQ(TakeError(*command).size(), 32767U);
}

TEST_F(DriverConnection, RunsTransactions) {
  Query("create table t(a int)");
  Host other;
  other.Connect("shop.db", "commitondisconnect=off");

  ASSERT_EQ(connection->beginTransaction(0), kSuccess);
  EXPECT_EQ(connection->beginTransaction(0), kDriverError);
  EXPECT_EQ(TakeError(*connection), "A user transaction is already in progress\r\n");
  Query("insert into t values(1)");
  ASSERT_EQ(connection->rollback(0), kSuccess);
  connection->beginTransaction(0);
  Query("insert into t values(2)");
  // The insert is still uncommitted, so the other connection finds the table empty until the
  // commit below.
  EXPECT_THAT(other.Query("select a from t"), ElementsAre());
  ASSERT_EQ(connection->commit(0), kSuccess);
  EXPECT_THAT(other.Query("select a from t"), ElementsAre("2"));

  // Both hosts leave an insert open when they disconnect. `other` connected with
  // commitondisconnect=off and loses its 3, while the fixture commits its 4 by default.
  for (Host* host : {&other, static_cast<Host*>(this)}) {
    host->connection->SetOption(eConnAutoCommit, 0);
    host->Query(host == &other ? "insert into t values(3)" : "insert into t values(4)");
    host->connection->disconnect();
  }
  Connect();
  EXPECT_THAT(Query("select a from t"), ElementsAre("2", "4"));
}

TEST_F(DriverConnection, GivesItsOptionsBackAndWritesNoMoreThanAllowed) {
  SmallInt length = 0;
  // Some values are normalised: autocommit set to 7 reads back as 1, and isolation level -1 as 3.
  // The blob size of 99 stays set for the command made below.
  for (const auto& [option, set, read] : {std::tuple{eConnAutoCommit, 0, 0},
                                          {eConnAutoCommit, 7, 1},
                                          {eConnBlobSize, 99, 99},
                                          {eConnTxnIsoLevel, 2, 2},
                                          {eConnTxnIsoLevel, 0, 0},
                                          {eConnTxnIsoLevel, -1, 3}}) {
    Integer value = 0;
    EXPECT_EQ(connection->SetOption(option, set), kSuccess);
    EXPECT_EQ(connection->GetOption(option, &value, sizeof value, length), kSuccess);
    EXPECT_EQ(value, read) << option;
  }
  Integer blobSize = 0;
  // This command is made after the blob size was set, and it starts with the value of its
  // connection.
  connection->getSQLCommand(command.Out());
  command->GetOption(eCommBlobSize, &blobSize, sizeof blobSize, length);
  EXPECT_EQ(blobSize, 99);

  char text[5];
  // A text option takes the address of the text as its number, so LongInt must be wide enough for
  // a pointer.
  connection->SetOption(eConnQualifiedName, reinterpret_cast<LongInt>("dba.t1"));
  // The limit does not count the closing zero: a limit of 4 cuts "dba.t1" to "dba." and needs all
  // five bytes of the buffer.
  connection->GetOption(eConnObjectName, text, 4, length);
  EXPECT_STREQ(text, "dba.");
  EXPECT_EQ(length, 4);
  connection->GetOption(eConnServerVersion, text, 3, length);
  EXPECT_STREQ(text, "13.");
  EXPECT_EQ(connection->GetOption(eConnTrimChar, text, 4, length), kNotSupported);

  const char* handle = nullptr;
  // Four bytes are too few for the pointer, so nothing is written, but `length` then holds the
  // size needed and serves as the limit of the next call.
  EXPECT_EQ(connection->GetOption(eConnHandle, &handle, 4, length), kDriverError);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(connection->GetOption(eConnHandle, &handle, length, length), kSuccess);
  EXPECT_STREQ(handle, "SQLCA");
}

// Filled by the callback and read by the test below. Nothing empties it, so another test that
// traces through `NoteTrace` would find these lines ahead of its own.
Lines traced;

Integer NoteTrace(Integer callType, const TraceRecord* record) {
  EXPECT_EQ(callType, 27);
  EXPECT_TRUE(record->ClientData == 42);
  // The length is bounded by the array, since a text that fills it need not end in a zero.
  traced.emplace_back(record->Text, strnlen(record->Text, sizeof record->Text));
  return 0;
}

TEST(DriverTrace, TellsTheHostOfEachStep) {
  Host host;
  // The callback is set before connecting, or the connect itself would go unreported.
  host.connection->SetOption(eConnCallBack, reinterpret_cast<LongInt>(NoteTrace));
  host.connection->SetOption(eConnCallBackInfo, 42);
  // This makes 2009 characters, of which the trace is expected to carry the first 1024.
  const std::string query = "select 1 " + std::string(2000, ' ');
  host.Connect();
  host.connection->beginTransaction(0);
  host.Query("create table t(a int)");
  host.Prepare("delete from t", 0);
  host.Execute();
  host.connection->commit(0);
  host.Query(query);
  host.command->getNextCursor(host.cursor.Out());
  TakeError(*host.command);
  host.connection->rollback(0);
  host.connection->disconnect();
  // A statement's text comes just before the step that uses it. Run directly, one without rows is
  // reported as ExecuteImmediate and one with rows as Open.
  EXPECT_THAT(traced, ElementsAre("ZEL - Connect", "ZEL - StartTransaction", "create table t(a int)",
                                  "ZEL - ExecuteImmediate", "delete from t", "ZEL - Prepare", "ZEL - Execute",
                                  "ZEL - Commit", query.substr(0, 1024), "ZEL - Open", "ZEL - Resume",
                                  "ZEL - Error", "ZEL - Rollback", "ZEL - Disconnect"));
}

TEST_F(DriverConnection, LetsNoExceptionOfAnyClassOut) {
  // An int is not a std::exception, so only a handler for everything can stop it, and it has no
  // message to pass on.
  const TraceCallback throwing = [](Integer, const TraceRecord*) -> Integer { throw 1; };
  connection->SetOption(eConnCallBack, reinterpret_cast<LongInt>(throwing));
  EXPECT_EQ(command->prepare("select 1", 0), kDriverError);
  EXPECT_THAT(TakeError(*command), HasSubstr("Unknown error"));
}

}  // namespace
}  // namespace test
