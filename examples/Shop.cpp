/*
 * Builds a throwaway shop database. The constructor makes a uniquely named folder, puts an empty
 * file in it and has Fill create the tables and rows through a session of its own; the destructor
 * deletes the folder. Fill and outside callers share SetLogin, so a caller's session reaches the
 * same file with the user that became its owner.
 */
#include "examples/Shop.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

using namespace kestrune;

namespace {

std::filesystem::path MakeTemporaryFolder() {
  // mkdtemp replaces the six X's in place, so the name must end in them and be writable.
  std::string name = std::filesystem::temp_directory_path() / "kestrune-XXXXXX";
  if (!mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), name);
  return name;
}

}  // namespace

TShop::TShop() : FFolder(MakeTemporaryFolder()) {
  // An empty file is a new database, and whoever logs in first owns it.
  std::ofstream(FFolder / "shop.db").close();
  Fill();
}

TShop::~TShop() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(FFolder, ignored);
}

void TShop::SetLogin(TAsaSession& session) const {
  session.SetServerType(stServer);
  session.SetLoginDatabase((FFolder / "shop.db").string());
  // An engine of its own, so that several shops can run at a time.
  session.SetLoginEngineName(FFolder.filename().string());
  session.SetLoginUser("keeper");
  session.SetLoginPassword("open sesame");
}

void TShop::Fill() const {
  TAsaSession session;
  SetLogin(session);
  session.Open();

  // Declared after the session, so it is destroyed before the session it points to.
  TAsaSQL sql;
  sql.SetSession(&session);
  sql.SetWantExceptions(true);
  sql.Execute(R"(create table customers(
      id integer default autoincrement primary key,
      name varchar(40) not null,
      city varchar(24),
      notes long varchar))");
  sql.Execute(R"(create table orders(
      id integer default autoincrement primary key,
      customer integer not null references customers(id),
      placed date,
      item varchar(40),
      quantity integer,
      price decimal(10, 4)))");
  // For buyer 1 the rows below give 1 * 24.50 + 2 * 6.25 = 37.00. A buyer without orders gets
  // NULL, as sum has no rows to add.
  sql.Execute(R"(create procedure turnover(in buyer integer, out total decimal(10, 2))
      begin
        select sum(quantity * price) into total from orders where customer = buyer;
      end)");

  const auto customer = [&](const char* name, const char* city) {
    sql.Execute("insert into customers(name, city) values (?, ?)", {name, city});
  };
  // In the new table these rows get the ids 1, 2 and 3, which the orders below use as customer
  // numbers.
  customer("Ada Marsh", "Leeds");
  customer("Bruno Keller", "Zürich");
  customer("Carla Neves", "Porto");

  const auto order = [&](int id, int day, const char* item, int quantity, double price) {
    sql.Execute("insert into orders(customer, placed, item, quantity, price) values (?, ?, ?, ?, ?)",
                {id, vcl::EncodeDate(2024, 3, day), item, quantity, price});
  };
  order(1, 4, "Teapot", 1, 24.50);
  order(2, 5, "Coffee beans", 3, 8.90);
  order(1, 11, "Green tea", 2, 6.25);
  order(3, 12, "Mug", 6, 4.00);
  order(2, 19, "Grinder", 1, 59.00);
}
