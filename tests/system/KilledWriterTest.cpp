/// A process that is killed while it connects or writes, and the start that comes after it.

#include <unistd.h>

#include <fstream>

#include "asacomponents/ZelAsaDS.h"
#include "platform/windows/NamedMutex.h"
#include "tests/asa/SqlFixture.h"
#include "tests/embedded/PlainSqlite.h"
#include "tests/support/Process.h"

namespace test {
namespace {

using namespace kestrune;

/// Spread over many pages, so that a commit takes a while.
const vcl::TBytes kScan = Pattern(200'000);

/// Starts the database where it isn't running, and books one entry after another in a transaction each.
struct Bookkeeper {
  explicit Bookkeeper(std::string_view libraryFile = "dblib7.dll") {
    session.SetLibraryFile(libraryFile);
    session.SetServerType(stWorkgroup);
    session.SetLoginDatabase(PathOf("shop.db"));
    session.SetLoginUser(Database::kUser);
    session.SetLoginPassword(Database::kPassword);
    session.SetWantExceptions(true);
    entries.SetSession(&session);
    entries.GetSQL().SetText("select * from entries where id < 0");
    entries.SetReadOnly(false);
    balance.SetSession(&session);
    balance.SetWantExceptions(true);
  }

  void Book() {
    entries.Open();
    session.StartTransaction();
    balance.Execute("update balance set booked = booked + 1");
    entries.Append();
    entries.FieldByName("scan").SetAsBytes(kScan);
    entries.Post();
    session.Commit();
    std::ofstream(PathOf("acknowledged"), std::ios::app) << '.';
  }

  TAsaSession session;
  TAsaDataset entries;
  TAsaSQL balance;
};

class KilledWriter : public testing::Test {
 protected:
  KilledWriter() {
    Database database;
    database.Run("create table entries(id integer default autoincrement primary key, scan long binary)");
    database.Run("create table balance as select 0 as booked");
    std::ofstream(PathOf("acknowledged")).close();
  }

  static int Acknowledged() { return static_cast<int>(std::filesystem::file_size(PathOf("acknowledged"))); }

  /// Nothing of the dead process is left but its whole transactions, and another can take its place.
  static void ExpectSoundAfterwards() {
    // A connect would go on without the mutex, but only after a long wait.
    EXPECT_TRUE(win::NamedMutex("ASA_CONNECTION_TIMING_MUTEX").Wait(std::chrono::seconds(60)));
    Bookkeeper next;
    next.session.SetWantExceptions(false);
    EXPECT_FALSE(next.session.Ping("eng=shop"));
    next.session.SetWantExceptions(true);
    next.Book();

    Database database;
    const int booked = database.Value("select booked from balance").ToInteger();
    EXPECT_EQ(database.Value("select count(*) from entries where scan = ?", {kScan}).ToInteger(), booked);
    EXPECT_EQ(database.Value("select count(*) from entries").ToInteger(), booked);
    // The kill may have come between a commit and its acknowledgement.
    EXPECT_THAT(booked - Acknowledged(), testing::AnyOf(0, 1));
    std::filesystem::resize_file(PathOf("acknowledged"), booked);
    EXPECT_EQ(PlainSqlite(database.File(), "pragma integrity_check"), "ok");
  }
};

TEST_F(KilledWriter, InTheMiddleOfItsWorkLeavesEveryAcknowledgedCommit) {
  for (int round = 0; round < 12 && !HasFailure(); ++round) {
    const int goal = Acknowledged() + 2;
    Process writer([] {
      for (Bookkeeper bookkeeper;;) bookkeeper.Book();
    });
    ASSERT_TRUE(Eventually([&] { return Acknowledged() >= goal; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(round));  // To hit another step each time.
    writer.Kill();
    ExpectSoundAfterwards();
  }
}

/// Such a connect holds the mutex over three calls: it finds nothing running, starts the engine and connects.
TEST_F(KilledWriter, WhileItConnectsInAWorkgroupBlocksNoLaterStart) {
  for (int lastCall = 1; lastCall <= 3; ++lastCall) {
    SCOPED_TRACE(lastCall);
    const std::string moment = "call " + std::to_string(lastCall);
    Process writer([&] {
      ClientSpy spy;
      int calls = 0;
      const auto thenHalt = [&](auto call) {
        return [&, call](esql::Tsqlca* area, const char* params) {
          call(area, params);
          if (++calls < lastCall) return;
          Signal(moment);
          pause();
        };
      };
      spy.Hooks.db_string_connect = thenHalt(spy.Real.db_string_connect);
      spy.Hooks.db_start_engine = thenHalt(spy.Real.db_start_engine);
      Bookkeeper(ClientSpy::File()).Book();
    });
    Await(moment);
    EXPECT_FALSE(win::NamedMutex("ASA_CONNECTION_TIMING_MUTEX").Wait({}));
    writer.Kill();
    ExpectSoundAfterwards();
  }
}

}  // namespace
}  // namespace test
