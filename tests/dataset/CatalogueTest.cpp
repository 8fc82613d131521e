/*
 * Checks the functions that find a database by name among the sessions of live forms and data
 * modules, and then list its tables, procedures and columns. The name leads to a session, and the
 * query runs through it with the dataset class passed as the last argument. The lookup test needs
 * no server, while the others create their objects in a test database first and open a session on
 * it.
 */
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
  // The blank login database adds no entry. The rest is sorted without regard to case, which puts
  // "Stock" last, and the two sessions called "sales" both appear.
  EXPECT_THAT(names.GetLines(), ElementsAre("archive", "sales", "sales", "Stock"));
  // Two sessions answer to this name. The form's is found, although the data module's was added
  // first.
  EXPECT_EQ(ZelFindDatabase("sales"), sales);
  // Both sides are reduced to the bare file name and compared without regard to case, so
  // "./STOCK.db" meets "/data/Stock.db".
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
  // The session now disconnects once nothing uses it, which lets the last check show that a failed
  // listing gave up its hold.
  session.SetKeepConnection(false);

  const vcl::TClass& rows = TAsaDataset::Class();
  vcl::TStrings list;
  // With both flags set, the tables of both owners come with the owner in front. The view is left
  // out.
  ZelGetTableNames("shop", true, true, list, rows);
  EXPECT_THAT(list.GetLines(), ElementsAre("clerk.notes", "owner.orders"));
  // The full path finds the same session as the short name. With both flags clear, the clerk's
  // table and the owner prefix are gone.
  ZelGetTableNames(database.File(), false, false, list, rows);
  EXPECT_THAT(list.GetLines(), ElementsAre("orders"));
  ZelGetStoredProcNames("shop", true, list, rows);
  EXPECT_THAT(list.GetLines(), IsSupersetOf({"clerk.file_away", "owner.tidy"}));
  ZelGetStoredProcNames("shop", false, list, rows);
  EXPECT_THAT(list.GetLines(), Contains("tidy"));

  // A blank before the dot and an empty owner still lead to the user's own table.
  for (const char* table : {"orders", "owner .orders", ".orders"}) {
    ZelGetFieldNames("shop", table, list, rows);
    EXPECT_THAT(list.GetLines(), ElementsAre("id", "amount", "customer")) << table;
  }
  // The clerk has no such table, and the second name ends before the table part. In the third the
  // quotes must count as part of the name: taken as SQL, the condition would hold for other rows
  // and the list would not be empty.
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
  // The query fails while it opens. The error reaches the caller, and the list reports a single
  // change all the same.
  spy.Fail("dbpp_open");
  EXPECT_RAISES(ZelGetTableNames("shop", true, true, list, rows), EVeluneDatasetError, spy.kMessage);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(session.GetConnected());
}

TEST(Catalogue, ListsEachProcedureOnceInAFormThatCallsIt) {
  test::Database database;
  database.Run("grant connect to \"a.b\" identified by 'secret'");
  database.Run("grant connect to clerk identified by 'secret'");
  // These names need quotes for a quote inside, a dot in the owner or the name, or a leading
  // blank. Three owners have a procedure called tidy.
  for (const char* name :
       {"\"x\"\"y\"", "\"a.b\".tidy", "clerk.tidy", "tidy", "\"a.b\".\"p.q\"", "\" lead\""})
    database.Run(vcl::Format("create procedure %s() begin end", {name}));
  vcl::TDataModule module;
  auto& session = module.Create<TAsaSession>();
  database.Configure(session);

  vcl::TStrings list;
  ZelGetStoredProcNames("shop", true, list, TAsaDataset::Class());
  EXPECT_THAT(list.GetLines(), IsSupersetOf({"owner.\"x\"\"y\"", "\"a.b\".tidy", "\"a.b\".\"p.q\"",
                                             "clerk.tidy", "owner.tidy", "owner.\" lead\""}));
  // A copy, because the next call overwrites the list.
  std::vector<std::string> names = list.GetLines();
  ZelGetStoredProcNames("shop", false, list, TAsaDataset::Class());
  // Without owners the three procedures would look alike, so the name is given once.
  EXPECT_EQ(std::ranges::count(list.GetLines(), "tidy"), 1);
  EXPECT_THAT(list.GetLines(), IsSupersetOf({"\"x\"\"y\"", "\"p.q\"", "\" lead\""}));
  names.insert(names.end(), list.GetLines().begin(), list.GetLines().end());

  TAsaStoredProc proc;
  proc.SetSession(&session);
  // Whatever the lists return must work unchanged as a procedure name, so the quoting has to
  // survive the way back.
  for (const std::string& name : names) {
    proc.SetStoredProcName(name);
    EXPECT_NO_THROW(proc.ExecProc()) << name;
  }
}

}  // namespace
}  // namespace kestrune
