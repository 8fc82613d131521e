/// What a host sees when a call of the client library fails.

#include "tests/dbexpress/Host.h"
#include "tests/support/ClientSpy.h"

namespace test {
namespace {

using testing::ElementsAre;

// `ClientSpy` stands before `Host` among the bases, so it is complete when `File()` names the
// library to load, and it outlives the connection.
struct DriverFault : testing::Test, ClientSpy, Host {
  DriverFault() : Host(File().c_str()) {
    Connect();
    Query("create table t(memo long varchar)");
    Query("insert into t values('text')");
  }
};

TEST_F(DriverFault, ABlobThatFailsToLoadIsAnErrorAndMayBeAskedForAgain) {
  Require(command->executeImmediate("select memo from t", cursor.Out()), *command);
  cursor->next();
  char text[4];
  Flag blank = kFalse;
  Fail("dbpp_get_data");
  EXPECT_RAISES(Read(*cursor, 1), std::runtime_error, "256: Error -9999: Injected failure");
  // An injected failure hits one call, so it is set again here; the last read then succeeds on the
  // same row.
  Fail("dbpp_get_data");
  EXPECT_EQ(cursor->getBlob(1, text, blank, sizeof text), kDriverError);
  EXPECT_EQ(Read(*cursor, 1), "text");
}

TEST_F(DriverFault, AConnectThatFailsHalfwayLeavesNoConnectionForTheNext) {
  connection->disconnect();
  Fail("db_change_nchar_charset");
  EXPECT_RAISES(Connect(), std::runtime_error, kMessage);
  Connect("other.db");
  // The table t of shop.db is absent, so the failed attempt left nothing behind for this connect
  // to reuse.
  EXPECT_THAT(Query("select table_name from sys.systable where creator = 1"), ElementsAre());
}

TEST_F(DriverFault, ADisconnectTellsOfTheChangesThatItFailedToCommit) {
  Fail("dbpp_commit");
  EXPECT_EQ(connection->disconnect(), kSuccess) << "every change was committed before";

  Connect();
  connection->SetOption(eConnAutoCommit, 0);
  Query("delete from t");
  Fail("dbpp_commit");
  EXPECT_RAISES(Require(connection->disconnect(), *connection), std::runtime_error, kMessage);
  // The failed commit was reported once, yet the connection is closed, so disconnecting again
  // succeeds.
  EXPECT_EQ(connection->disconnect(), kSuccess);
}

}  // namespace
}  // namespace test
