// Logs in to a sample shop, then shows its customers and the selected customer's orders, which can be edited.

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include "asacomponents/ZelAsaDS.h"
#include "asacomponents/ZelAsaLg.h"
#include "examples/Shop.h"
#include "examples/orders/DataGrid.h"
#include "platform/qt/Display.h"

namespace {

using namespace kestrune;

/// Asks until the login works; false when the user gives up.
bool LogIn(TAsaSession& session) {
  session.SetServerParams("start=dbeng7");  // With a start line, the dialog makes the session stServer.

  TAsaLogin login;
  login.SetSession(&session);
  while (!vcl::Guarded([&] { login.Execute(); })) continue;  // Each refusal is shown in a message box.
  return session.GetConnected();
}

class TOrdersWindow : public QWidget {
 public:
  explicit TOrdersWindow(TAsaSession& session) {
    Open(FCustomers, FCustomerSource, session, "select id, name, city from customers order by id");
    FOrders.SetDataSource(&FCustomerSource);
    Open(FOrders, FOrderSource, session,
         "select id, placed, item, quantity, price from orders where customer = :id order by id");

    setWindowTitle("Orders");
    resize(520, 400);
    auto* rows = new QVBoxLayout(this);
    rows->addWidget(new QLabel("Customers"));
    rows->addWidget(new TDataGrid(FCustomerSource));
    rows->addWidget(new QLabel("Orders of this customer"));
    rows->addWidget(new TDataGrid(FOrderSource));
    auto* buttons = new QDialogButtonBox;
    rows->addWidget(buttons);
    AddButton(*buttons, "&Post", [this] { Post(); });
    AddButton(*buttons, "&Undo", [this] { Undo(); });
  }

 private:
  static void Open(TAsaDataset& dataset, vcl::TDataSource& source, TAsaSession& session, const char* sql) {
    dataset.SetSession(&session);
    dataset.GetSQL().SetText(sql);
    dataset.SetReadOnly(false);
    dataset.Open();
    dataset.FieldByName("id").SetReadOnly(true);
    source.SetDataSet(&dataset);
  }

  static void AddButton(QDialogButtonBox& buttons, const char* caption, const std::function<void()>& action) {
    QPushButton* button = buttons.addButton(caption, QDialogButtonBox::ActionRole);
    connect(button, &QPushButton::clicked, [button, action] {
      button->setFocus();  // Ends the editing of a cell, which the accelerator alone does not.
      action();
    });
  }

  bool Post() {
    return vcl::Guarded([this] {
      for (TAsaDataset* dataset : {&FOrders, &FCustomers})
        if (dataset->GetState() == vcl::dsEdit) dataset->Post();
    });
  }

  void Undo() {
    vcl::Guarded([this] {
      for (TAsaDataset* dataset : {&FOrders, &FCustomers}) dataset->Cancel();
    });
  }

  void closeEvent(QCloseEvent* event) override {
    setFocus();  // Ends the editing of a cell.
    event->setAccepted(Post());
  }

  TAsaDataset FCustomers, FOrders;
  vcl::TDataSource FCustomerSource, FOrderSource;
};

void Run() {
  const TShop shop;
  TAsaSession session;
  shop.SetLogin(session);
  if (!LogIn(session)) return;

  TOrdersWindow window(session);
  window.show();
  QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  const QApplication application(argc, argv);
  vcl::InstallQt();
  return vcl::Guarded(Run) ? EXIT_SUCCESS : EXIT_FAILURE;
}
