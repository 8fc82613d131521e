// A tour of Kestrune's components on a small shop database.

#include <iostream>

#include "asacomponents/ZelAlert.h"
#include "asacomponents/ZelAsaDS.h"
#include "examples/Shop.h"

using namespace kestrune;

namespace {

// The orders follow the customers: their parameter :id takes the current customer's field of that name.
void PrintCustomersWithOrders(TAsaSession& session, TAsaDataset& customers) {
  // Declared before the dataset that uses it, so it is destroyed after it; once both are gone,
  // later moves of the customers no longer drive any orders.
  vcl::TDataSource source;
  source.SetDataSet(&customers);

  TAsaDataset orders;
  orders.SetSession(&session);
  orders.GetSQL().SetText("select * from orders where customer = :id order by placed");
  // The source is set before the open, so that the first run of the query already has a customer
  // to take the parameter from.
  orders.SetDataSource(&source);
  orders.Open();

  for (customers.First(); !customers.GetEof(); customers.Next()) {
    std::cout << customers.FieldByName("name").GetAsString() << ", "
              << customers.FieldByName("city").GetAsString() << '\n';
    // There is no First here: each move of the customers leaves the orders at the first row of a
    // new result, and a customer without orders skips the loop.
    for (; !orders.GetEof(); orders.Next())
      std::cout << "  " << orders.FieldByName("placed").GetAsString() << "  "
                << orders.FieldByName("quantity").GetAsInteger() << " x "
                << orders.FieldByName("item").GetAsString() << " at "
                << orders.FieldByName("price").GetDisplayText() << '\n';
  }
}

void LocateAndEdit(TAsaDataset& customers) {
  // The two options together let "bru" match a name that begins with it in any case, such as
  // "BRUNO". Without a match nothing is edited, and the later steps work on whichever customer is
  // active.
  if (!customers.Locate("name", "bru", {vcl::loCaseInsensitive, vcl::loPartialKey})) return;
  std::cout << "\nFound " << customers.FieldByName("name").GetAsString() << " by \"bru\".\n";

  customers.Edit();
  customers.FieldByName("city").SetAsString("Basel");
  customers.Post();
  std::cout << "He has moved to " << customers.FieldByName("city").GetAsString() << ".\n";
}

// Writes to the active record, so it depends on where the step before left the dataset.
void StoreMemo(TAsaDataset& customers) {
  customers.Edit();
  customers.FieldByName("notes").SetAsString("Likes a dark roast; deliver after five.");
  customers.Post();
  std::cout << "Note: " << customers.FieldByName("notes").GetAsString() << '\n';
}

void CallProcedure(TAsaSession& session, TAsaDataset& customers) {
  TAsaStoredProc turnover;
  turnover.SetSession(&session);
  turnover.SetStoredProcName("turnover");
  turnover.Prepare();  // Finds the parameters.
  turnover.ParamByName("buyer").SetValue(customers.FieldByName("id").GetValue());
  turnover.ExecProc();
  // An output parameter, so it has its value only after ExecProc.
  std::cout << "He has bought for " << turnover.ParamByName("total").GetAsFloat() << " in all.\n";
}

void RollBack(TAsaSession& session, TAsaDataset& customers) {
  session.StartTransaction();
  // The values go to the first fields in order, so Null stands for the first column and is not
  // skipped.
  customers.AppendRecord({vcl::Null, "Dora Lind", "Malmö"});
  std::cout << "\nInside a transaction: " << customers.GetRecordCount() << " customers.\n";

  session.Rollback();
  // The rollback undoes the row in the database only; the dataset has to read its rows again to
  // lose it too.
  customers.Refresh();
  std::cout << "After the rollback: " << customers.GetRecordCount() << " customers.\n";
}

// Any connection to the database could be the sender, in this process or another.
void SendAndReceiveAlert(TAsaSession& session) {
  TAsaAlert alert;
  alert.SetSession(&session);
  alert.SetMessageNames("low_stock");
  // The handler and the names are in place before Start, so no alert can arrive without a taker.
  alert.OnReceive = [](vcl::TObject*, const std::string& name, const std::string& item, int left) {
    std::cout << "\nAlert " << name << ": " << item << ", " << left << " left.\n";
  };
  alert.Start();

  alert.Send("low_stock", "Teapot", 2);
  vcl::CheckSynchronize(std::chrono::seconds(10));  // A window's event loop does this by itself.
}

}  // namespace

// With the try around the whole body, the locals are destroyed before the handler prints: the
// dataset first, then the session, then the shop.
int main() try {
  const TShop shop;
  TAsaSession session;
  shop.SetLogin(session);
  session.SetWantExceptions(true);

  TAsaDataset customers;
  customers.SetSession(&session);
  customers.GetSQL().SetText("select * from customers order by name");
  customers.SetReadOnly(false);
  customers.Open();

  PrintCustomersWithOrders(session, customers);
  LocateAndEdit(customers);
  StoreMemo(customers);
  CallProcedure(session, customers);
  RollBack(session, customers);
  SendAndReceiveAlert(session);
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
