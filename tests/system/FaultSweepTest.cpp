/// One piece of work, from the connect to the commit, with each of its client calls failing in turn.

#include "asacomponents/ZelAsaDS.h"
#include "tests/asa/SessionFixture.h"
#include "tests/asa/SqlFixture.h"
#include "tests/dbexpress/Host.h"

namespace test {
namespace {

using namespace kestrune;
using testing::ElementsAre;

constexpr char kItems[] = "select * from items order by id";

/// Longer than one piece on its way to the server.
const vcl::TBytes kPhoto = Pattern(40'000);

/// In one transaction, a clerk reads the items, gives the second a new name and photo, and restocks it. The
/// first failure that is reported to him ends the work as an exception.
class Clerk {
 public:
  virtual ~Clerk() = default;

  virtual void Work() = 0;
  /// What an application does after an error.
  virtual void Recover() = 0;
};

class DatasetClerk : public Clerk {
 public:
  DatasetClerk(const Database& database, bool wantExceptions) {
    database.Configure(FSession);
    FSession.SetLibraryFile(ClientSpy::File());
    FSession.SetServerType(stServer);
    FSession.SetWantExceptions(wantExceptions);
    FItems.SetSession(&FSession);
    FItems.GetSQL().SetText(kItems);
    FItems.SetReadOnly(false);
    FRestock.SetSession(&FSession);
    FRestock.SetStoredProcName("restock");
  }

  void Work() override {
    Ask(&TAsaSession::Open);
    Ask(&TAsaSession::StartTransaction);
    FItems.Open();
    Texts names;
    for (; !FItems.GetEof(); FItems.Next()) names.push_back(FItems.FieldByName("name").GetAsString());
    EXPECT_THAT(names, ElementsAre("nut", "bolt", "café"));
    FItems.Prior();
    EXPECT_EQ(FItems.FieldByName("photo").GetAsString(), "old");

    FItems.Edit();
    FItems.FieldByName("name").SetAsString("clé");
    FItems.FieldByName("photo").SetAsBytes(kPhoto);
    FItems.Post();

    FRestock.Prepare();
    FRestock.ParamByName("item").SetAsInteger(2);
    FRestock.ParamByName("reason").SetAsString("déjà vu");
    FRestock.ExecProc();
    EXPECT_EQ(FRestock.ParamByName("total").GetAsInteger(), 21);
    Ask(&TAsaSession::Commit);
  }

  void Recover() override {
    EXPECT_TRUE(FSession.GetConnected() || !FItems.GetActive());
    if (FSession.GetConnected()) Ask(&TAsaSession::Rollback);
    FItems.Close();
    FRestock.UnPrepare();
  }

 private:
  /// Datasets always raise; the session does so only when that is wanted.
  void Ask(void (TAsaSession::*request)()) {
    (FSession.*request)();
    if (!FSession.GetWantExceptions() && FSession.GetLastErrorCode() < 0)
      throw std::runtime_error(FSession.GetLastError());
  }

  TAsaSession FSession;
  TAsaDataset FItems;
  TAsaStoredProc FRestock;
};

class DriverClerk : public Clerk, Host {
 public:
  explicit DriverClerk(const Database& database)
      : Host(ClientSpy::File().c_str()), FServerName("servertype=server;dbf=" + database.File()) {}

  void Work() override {
    Require(connection->connect(FServerName.c_str(), Database::kUser, Database::kPassword), *connection);
    Require(connection->beginTransaction(0), *connection);
    EXPECT_THAT(Query(kItems), ElementsAre("1|nut|10|null", "2|bolt|20|old", "3|caf\xE9|30|null"));

    Prepare("update items set name = ?, photo = ? where id = 2", 2);
    Set(1, fldZSTRING, "cl\xE9");
    SetBytes(2, fldBLOB, fldstBINARY, std::string(vcl::Utf8Of(kPhoto)));
    Execute();

    command->SetOption(eCommStoredProc, 1);
    Prepare("restock", 3);
    Set(1, fldINT32, 2);
    Set(2, fldZSTRING, "d\xE9j\xE0 vu");
    Execute();
    Integer total = 0;
    Integer isNull = 0;
    Require(command->getParameter(3, 0, &total, sizeof total, isNull), *command);
    EXPECT_EQ(total, 21);
    Require(connection->commit(0), *connection);
  }

  /// The rollback is refused where there is no connection any more. A connection that is left must end
  /// before the next connect.
  void Recover() override {
    connection->rollback(0);
    connection->disconnect();
    TakeError(*connection);
  }

 private:
  std::string FServerName;
};

enum Road { kDatasets, kRaisingDatasets, kDriver };

class FaultSweep : public testing::TestWithParam<std::tuple<Road, int>> {
 protected:
  FaultSweep() {
    db.Run("create table items(id integer primary key, name varchar(10), qty integer, photo long binary)");
    db.Run("create table log(reason varchar(10))");
    db.Run(
        "create procedure restock(in item integer, in reason varchar(10), out total integer) begin "
        "update items set qty = qty + 1 where id = item; insert into log values (reason); "
        "select qty into total from items where id = item; end");
    db.Run("insert into items values (1, 'nut', 10, null), (2, 'bolt', 20, 'old'), (3, 'café', 30, null)");
  }

  std::unique_ptr<Clerk> MakeClerk(Road road) const {
    if (road == kDriver) return std::make_unique<DriverClerk>(db);
    return std::make_unique<DatasetClerk>(db, road == kRaisingDatasets);
  }

  /// The whole of the work is in the file, or nothing of it.
  void ExpectSaved(bool saved) {
    EXPECT_EQ(db.Value("select name || qty || (select coalesce(group_concat(reason), '') from log) "
                       "from items where id = 2")
                  .ToString(),
              saved ? "clé21déjà vu" : "bolt20");
    EXPECT_EQ(db.Value("select photo from items where id = 2") == vcl::Variant(kPhoto), saved);
  }

  void Undo() {
    db.Run("update items set name = 'bolt', qty = 20, photo = 'old' where id = 2");
    db.Run("delete from log");
  }

  std::size_t Count(std::string_view call) const { return spy.Calls(call).size(); }

  Database db;
  ClientSpy spy;
  ShownErrors shown;
};

TEST_P(FaultSweep, EveryRunEndsInTheRightResultOrAReportedError) {
  const auto [road, code] = GetParam();
  for (int request = 1; !HasFailure(); ++request) {
    spy.Clear();
    spy.FailRequest(request, code);
    std::unique_ptr<Clerk> clerk = MakeClerk(road);
    std::string error;
    try {
      clerk->Work();
    } catch (const std::exception& reported) {
      error = reported.what();
    }
    if (spy.Disarm()) {
      EXPECT_EQ(error, "");
      EXPECT_GT(request, 40);
      return ExpectSaved(true);
    }

    SCOPED_TRACE(testing::Message() << "request " << request << ", " << spy.Calls().at(request - 1));
    if (!error.empty()) {
      // A loss that a clean-up call met is reported by the next call, as there being no connection. A
      // catalogue that refuses leaves the procedure without parameters, and then its call is refused.
      EXPECT_THAT(error, testing::ContainsRegex(std::to_string(code) + ": |-101: |takes 3 arguments"));
      clerk->Recover();
      ExpectSaved(false);
      ASSERT_NO_THROW(clerk->Work()) << "after " << error;
    }
    ExpectSaved(true);

    clerk.reset();
    EXPECT_EQ(Count("alloc_sqlda"), Count("free_"));
    EXPECT_EQ(Count("db_init"), Count("db_fini"));
    EXPECT_THAT(shown.texts, testing::IsEmpty());
    Undo();
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, FaultSweep,
                         testing::Combine(testing::Values(kDatasets, kRaisingDatasets, kDriver),
                                          testing::Values(ClientSpy::kError,
                                                          int{esql::Code::ConnectionTerminated})));

}  // namespace
}  // namespace test
