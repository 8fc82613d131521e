// The code of docs/guide.md, section by section, on the shop database.

#include <filesystem>
#include <iostream>

#include "asacomponents/ZelAsaDS.h"
#include "dataset/ZelApp.h"
#include "examples/Shop.h"
#include "platform/db/DB.h"
#include "platform/forms/DataModule.h"
#include "platform/rtl/FormFile.h"

using namespace kestrune;

namespace {

// Runs the same failing statement in both error modes. It fails because the shop's orders refer to
// the customers, so no customer is lost and the later sections still find them all.
void Errors(TAsaSession& session) {
  TAsaSQL sql;
  sql.SetSession(&session);

  // Without exceptions, a failure shows in the false result, and the message has to be fetched
  // from the object.
  if (!sql.Execute("delete from customers")) std::cout << sql.GetLastError() << '\n';

  sql.SetWantExceptions(true);
  try {
    sql.Execute("delete from customers");
  } catch (const EAsaException& error) {
    std::cout << "Code " << error.GetErrorCode() << '\n';
  }
}

void Statements(TAsaSQL& sql) {
  // One order matches, so this reports 1 changed row, and the mug's price drops from 4.00 to 2.00.
  sql.Execute("update orders set price = price * ? where item = ?", {0.5, "Mug"});
  std::cout << sql.GetRowsProcessed() << " changed\n";

  // After that update two orders cost less than 7: the green tea at 6.25 and the mug at 2.00.
  // Field numbers start at 0, so 1 is the price.
  for (sql.OpenRead("select item, price from orders where price < ?", {7}); !sql.GetEof(); sql.Next())
    std::cout << sql.GetFieldValue("item").ToString() << ' ' << sql.GetFieldValue(1).ToDouble() << '\n';
  sql.Close();

  // The returning clause makes the insert yield a row, so it is opened like a query. Three
  // customers exist already, so the new id is 4, which Transactions relies on.
  sql.OpenRead("insert into customers(name) values (?) returning id", {"Dora Lind"});
  std::cout << "New customer " << sql.GetFieldValue("id").ToInteger() << '\n';
  sql.Close();
}

// Hands customer 3's orders to customer 4 and deletes customer 3, as one unit: after a failure in
// either statement neither change stays.
void Transactions(TAsaSession& session, TAsaSQL& sql) {
  session.StartTransaction();
  try {
    // The orders must move first, since the foreign key refuses to delete a customer that an order
    // still refers to.
    sql.Execute("update orders set customer = ? where customer = ?", {4, 3});
    sql.Execute("delete from customers where id = ?", {3});
    session.Commit();
  } catch (...) {
    session.Rollback();
    // Rethrown after the rollback, so that the caller learns that nothing was changed.
    throw;
  }
}

// Changes a row behind the dataset's back. The dataset still holds the old city, so Edit refuses;
// Refresh reads the row again, and the second Edit starts from the current data.
void OptimisticCheck(TAsaDataset& customers, TAsaSQL& otherUser) {
  otherUser.Execute("update customers set city = 'York' where id = 1");

  try {
    customers.Edit();
  } catch (const vcl::EDatabaseError& error) {
    std::cout << error.what() << '\n';
    customers.Refresh();
    customers.Edit();
  }
  std::cout << customers.FieldByName("city").GetAsString() << '\n';
  // Leaves the edit state without writing to the database.
  customers.Cancel();
}

void Blobs(TAsaDataset& customers, const std::string& file) {
  // The cast to a reference throws std::bad_cast if notes is not a blob field.
  auto& notes = dynamic_cast<vcl::TBlobField&>(customers.FieldByName("notes"));
  customers.Edit();
  notes.SetAsString("Ring twice.");
  customers.Post();
  // Saved after Post. The text has 11 ASCII characters, so the file should have 11 bytes.
  notes.SaveToFile(file);

  std::cout << std::filesystem::file_size(file) << " bytes of notes\n";
}

// Adds two fields that the query does not return: a total computed from the row, and a buyer's
// name fetched from the other dataset. The customers dataset must be open while the orders are
// read.
void CalculatedAndLookupFields(TAsaSession& session, TAsaDataset& customers) {
  TAsaDataset orders;
  orders.SetSession(&session);
  orders.GetSQL().SetText("select customer, quantity, price from orders order by id");

  orders.AddField<vcl::TIntegerField>("customer");
  auto& quantity = orders.AddField<vcl::TIntegerField>("quantity");
  auto& price = orders.AddField<vcl::TCurrencyField>("price");

  auto& total = orders.AddField<vcl::TCurrencyField>("total", vcl::fkCalculated);
  // The handler keeps references to fields of this dataset, so it must not outlive it. For the mug
  // order it computes 6 * 2.00 = 12.00.
  orders.OnCalcFields = [&](vcl::TDataSet&) { total.SetAsFloat(quantity.GetAsFloat() * price.GetAsFloat()); };

  auto& buyer = orders.AddField<vcl::TStringField>("buyer", vcl::fkLookup);
  buyer.SetSize(40);
  // The value of customer in the order is searched in the id field of customers, and the name
  // found there is shown. An order with customer 4 shows Dora Lind.
  buyer.SetKeyFields("customer");
  buyer.SetLookupDataSet(&customers);
  buyer.SetLookupKeyFields("id");
  buyer.SetLookupResultField("name");

  for (orders.Open(); !orders.GetEof(); orders.Next())
    std::cout << buyer.GetAsString() << ' ' << total.GetDisplayText() << '\n';
}

void ResultSets(TAsaSession& session, TAsaSQL& sql) {
  sql.Execute(R"(create procedure summary() begin
      select count(*) as customers from customers;
      select count(*) as orders from orders;
    end)");

  TAsaStoredProc summary;
  summary.SetSession(&session);
  summary.SetStoredProcName("summary");
  // Resume goes on to the procedure's next result set, and the dataset turns inactive after the
  // last one. With the data of the earlier sections this prints 3 customers, then 5 orders.
  for (summary.Open(); summary.GetActive(); summary.Resume())
    std::cout << summary.GetField(0).GetAsInteger() << ' ' << summary.GetField(0).GetFieldName() << '\n';
}

std::string WriteForm(const TShop& shop) {
  vcl::TDataModule module;
  auto& session = module.Create<TAsaSession>();
  session.SetName("Session");
  shop.SetLogin(session);

  auto& customers = module.Create<TAsaDataset>();
  customers.SetName("Customers");
  customers.SetSession(&session);
  customers.GetSQL().SetText("select * from customers order by name");
  // Opened before it is written, because ReadForm reads a field without opening the dataset
  // itself.
  customers.Open();
  return vcl::WriteComponent(module);
}

void ReadForm(const std::string& text) {
  // The component classes have to be registered before the reader can create them from the class
  // names in the text.
  ZelAsa::Register();
  ZelAsaDS::Register();
  const std::unique_ptr<vcl::TComponent> module = vcl::ReadComponent(text);
  auto& customers = dynamic_cast<TAsaDataset&>(*module->FindComponent("Customers"));
  std::cout << customers.FieldByName("name").GetAsString() << '\n';

  vcl::TStrings tables;
  ZelGetTableNames("shop", true, false, tables, TAsaDataset::Class());
  for (const std::string& table : tables.GetLines()) std::cout << "Table " << table << '\n';
}

void Backup(TAsaSession& session, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  if (session.Backup(folder.string(), btFull)) std::cout << "Backed up\n";
}

}  // namespace

int main() try {
  // Declared first and so destroyed last: the folder is removed after the sessions and datasets
  // below are gone.
  const TShop shop;
  TAsaSession session;
  shop.SetLogin(session);
  const std::filesystem::path folder = std::filesystem::path(session.GetLoginDatabase()).parent_path();

  session.SetWantExceptions(true);
  session.SetCommitOnDisconnect(false);
  session.Open();

  TAsaSQL sql;
  sql.SetSession(&session);
  sql.SetWantExceptions(true);

  // The order of the sections matters. Transactions needs the customer that Statements adds, and
  // the customers dataset is opened after both, so it sees their result.
  Errors(session);
  Statements(sql);
  Transactions(session, sql);

  TAsaDataset customers;
  customers.SetSession(&session);
  customers.GetSQL().SetText("select * from customers order by id");
  customers.SetReadOnly(false);
  customers.Open();

  OptimisticCheck(customers, sql);
  Blobs(customers, folder / "notes.txt");
  CalculatedAndLookupFields(session, customers);
  ResultSets(session, sql);
  ReadForm(WriteForm(shop));
  Backup(session, folder / "backup");
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
