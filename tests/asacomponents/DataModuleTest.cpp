#include "asacomponents/ZelAsaDS.h"
#include "platform/forms/DataModule.h"
#include "platform/rtl/FormFile.h"
#include "platform/rtl/Properties.h"
#include "tests/support/Database.h"

namespace kestrune {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

template <class T>
T& Add(vcl::TComponent& owner, std::string_view name) {
  T& component = owner.Create<T>();
  component.SetName(name);
  return component;
}

template <class T>
T& Find(const vcl::TComponent& owner, std::string_view name) {
  return dynamic_cast<T&>(*owner.FindComponent(name));
}

class DataModule : public ::testing::Test {
 protected:
  DataModule() {
    ZelAsa::Register();
    ZelAsaDS::Register();
    Database.Run("create table customers(id integer primary key, name varchar(20))");
    Database.Run("create table orders(customer integer, item varchar(20))");
    Database.Run("insert into customers values (1, 'Ann'), (2, 'Bob'), (3, 'Cy')");
    Database.Run("insert into orders values (1, 'tea'), (2, 'jam'), (3, 'rye')");
    Database.Run("create function twice(in n integer) returns integer begin return 2 * n; end");

    // Each component stands before those that it needs.
    auto& orders = Add<TAsaDataset>(Module, "Orders");
    auto& source = Add<vcl::TDataSource>(Module, "Source");
    auto& customers = Add<TAsaDataset>(Module, "Customers");
    auto& twice = Add<TAsaStoredProc>(Module, "Twice");
    auto& session = Add<TAsaSession>(Module, "Session");
    Database.Configure(session);

    customers.SetSession(&session);
    customers.GetSQL().SetText("select * from customers where id >= :lowest order by id");
    customers.ParamByName("lowest").SetAsLargeInt(2);
    source.SetDataSet(&customers);
    orders.SetSession(&session);
    orders.SetDataSource(&source);
    orders.GetSQL().SetText("select * from orders where customer = :id");
    orders.AddField<vcl::TStringField>("item").SetDisplayLabel("Article");
    twice.SetSession(&session);
    twice.SetStoredProcName("twice");
    twice.Prepare();
    twice.ParamByName("n").SetAsInteger(21);
    customers.Open();
    orders.Open();
  }

  test::Database Database;
  vcl::TDataModule Module;
};

TEST_F(DataModule, ConnectsAndOpensWhenItIsLoaded) {
  const std::string text = vcl::WriteComponent(Module);
  const auto loaded = vcl::ReadComponent(text);
  EXPECT_EQ(vcl::WriteComponent(*loaded), text);
  EXPECT_TRUE(Find<TAsaSession>(*loaded, "Session").GetConnected());

  const vcl::TField& item = Find<TAsaDataset>(*loaded, "Orders").GetField(0);
  EXPECT_EQ(item.GetDisplayName(), "Article");
  EXPECT_EQ(item.GetAsString(), "jam");
  Find<TAsaDataset>(*loaded, "Customers").Next();
  EXPECT_EQ(item.GetAsString(), "rye");

  auto& twice = Find<TAsaStoredProc>(*loaded, "Twice");
  twice.ExecProc();
  EXPECT_EQ(twice.ParamByName("twice").GetAsInteger(), 42);
}

TEST_F(DataModule, AnInheritedOneStoresOnlyParametersThatDiffer) {
  const auto heir = vcl::ReadComponent(vcl::WriteComponent(Module));
  EXPECT_THAT(vcl::WriteComponent(*heir, &Module), Not(HasSubstr("Params.Data")));
  Find<TAsaStoredProc>(*heir, "Twice").GetParams().Clear();
  EXPECT_THAT(vcl::WriteComponent(*heir, &Module), HasSubstr("Params.Data = {01FFFF7F00000000}"));
}

TEST_F(DataModule, OnlyADesignerLoadsOneWhoseQueryFails) {
  const std::string text = vcl::WriteComponent(Module);
  Database.Run("drop table orders");
  EXPECT_RAISES(vcl::ReadComponent(text), EVeluneDatasetError, "orders");

  vcl::TDataModule designed;
  designed.SetDesigning(true);
  vcl::ReadComponent(text, designed);
  EXPECT_FALSE(Find<TAsaDataset>(designed, "Orders").GetActive());
  EXPECT_TRUE(Find<TAsaDataset>(designed, "Customers").GetActive());
}

}  // namespace
}  // namespace kestrune
