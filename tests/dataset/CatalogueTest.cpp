#include "asacomponents/ZelAsaDS.h"
#include "dataset/ZelApp.h"
#include "platform/forms/DataModule.h"
#include "platform/forms/Form.h"
#include "tests/support/ClientSpy.h"
#include "tests/support/Database.h"

namespace kestrune {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;

TEST(Catalogue, FindsTheSessionsOfFormsAndDataModules) {
  vcl::TDataModule module;
  vcl::TForm form;
  const auto add = [](vcl::TComponent& owner, std::string_view file) {
    auto& session = owner.Create<TAsaSession>();
    session.SetLoginDatabase(file);
    return &session;
  };
  add(module, "sales");
  const TVeluneSession* stock = add(module, "/data/Stock.db");
  add(module, "  ");
  add(module, "archive.db");
  const TVeluneSession* sales = add(form, R"(c:\data\sales.db)");

  vcl::TStrings names;
  ZelGetDatabaseNames(names);
  EXPECT_THAT(names.GetLines(), ElementsAre("archive", "sales", "sales", "Stock"));
  EXPECT_EQ(ZelFindDatabase("sales"), sales);
  EXPECT_EQ(ZelFindDatabase("./STOCK.db"), stock);
  EXPECT_EQ(ZelFindDatabase("sale"), nullptr);
}

TEST(Catalogue, ListsTheTablesProceduresAndColumnsOfTwoOwners) {
  test::Database database;
  database.Run("grant connect to clerk identified by 'secret'");
  database.Run("create table orders(id integer primary key, amount double, customer integer)");
  database.Run("create table clerk.notes(line varchar(20))");
  database.Run("create view large_orders as select * from orders where amount > 100");
  database.Run("create procedure tidy() begin delete from orders; end");
  database.Run("create procedure clerk.file_away() begin delete from notes; end");
  test::ClientSpy spy;
  vcl::TDataModule module;
  auto& session = module.Create<TAsaSession>();
  database.Configure(session);
  session.SetLibraryFile(spy.File());
  session.SetKeepConnection(false);

  const vcl::TClass& rows = TAsaDataset::Class();
  vcl::TStrings list;
  ZelGetTableNames("shop", true, true, list, rows);
  EXPECT_THAT(list.GetLines(), ElementsAre("clerk.notes", "owner.orders"));
  ZelGetTableNames(database.File(), false, false, list, rows);
  EXPECT_THAT(list.GetLines(), ElementsAre("orders"));
  ZelGetStoredProcNames("shop", true, list, rows);
  EXPECT_THAT(list.GetLines(), IsSupersetOf({"clerk.file_away", "owner.tidy"}));
  ZelGetStoredProcNames("shop", false, list, rows);
  EXPECT_THAT(list.GetLines(), Contains("tidy"));

  for (const char* table : {"orders", "owner .orders", ".orders"}) {
    ZelGetFieldNames("shop", table, list, rows);
    EXPECT_THAT(list.GetLines(), ElementsAre("id", "amount", "customer")) << table;
  }
  for (const char* table : {"clerk.orders", "owner.", "x' or ''='"}) {
    ZelGetFieldNames("shop", table, list, rows);
    EXPECT_THAT(list.GetLines(), IsEmpty()) << table;
  }

  list.Add("stale");
  ZelGetTableNames("elsewhere", true, true, list, rows);
  EXPECT_THAT(list.GetLines(), IsEmpty());

  int changes = 0;
  list.Add("stale");
  list.OnChange = [&](vcl::TObject*) { ++changes; };
  spy.Fail("dbpp_open");
  EXPECT_RAISES(ZelGetTableNames("shop", true, true, list, rows), EVeluneDatasetError, spy.kMessage);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(session.GetConnected());
}

}  // namespace
}  // namespace kestrune
