/*
 * Exercises a dataset through the interface that a provider uses: table name and default order,
 * transactions, statements with parameters, update errors and resets. The fixture joins a session
 * to a small test database and loads the client library through a spy, which can make a chosen
 * call fail. What has really been stored is read through the database object, apart from the
 * session under test. Many tests end by checking that the session has disconnected, which shows
 * that nothing was left holding it.
 */
#include "asacomponents/ZelAsaDS.h"
#include "tests/support/ClientSpy.h"
#include "tests/support/Database.h"

namespace kestrune {
namespace {

/// Plays the provider. The session stays connected only while something holds it.
class Provider : public ::testing::Test {
 protected:
  // Jam and rye share the price 4, so the order needs its second column, and a condition on the
  // price can meet two rows.
  Provider() {
    Database.Run("create table items(id integer primary key, name varchar(20), price double)");
    Database.Run("insert into items values (1, 'tea', 2.5), (2, 'jam', 4), (3, 'rye', 4)");
    Database.Configure(Session);
    Session.SetLibraryFile(Spy.File());
    Session.SetKeepConnection(false);
    Items.SetSession(&Session);
    Items.GetSQL().SetText("select * from owner.items order by price, name desc, 1, id");
  }

  // The parameters have no names and go to the question marks in order. Without a pointer for the
  // rows, a result set is not asked for.
  int Execute(std::string_view sql, vcl::TOpenArray values, std::unique_ptr<vcl::TDataSet>* rows = nullptr) {
    vcl::TParams params;
    for (const vcl::Variant& value : values)
      params.CreateParam(vcl::ftUnknown, "", vcl::ptInput).Value = value;
    return Support.PSExecuteStatement(sql, params, rows);
  }
  // Asks outside the session, so changes that it has not committed do not show.
  int Stored() { return Database.Value("select count(*) from items").ToInteger(); }

  test::Database Database;
  test::ClientSpy Spy;
  TAsaSession Session;
  TAsaDataset Items;
  // Refers to the dataset above, so it must be declared after it. The database comes first in the
  // class and is therefore destroyed last.
  vcl::IProviderSupport& Support = Items;
};

TEST_F(Provider, LearnsTheTableAndTheOrder) {
  EXPECT_EQ(Support.PSGetTableName(), "items");
  // The order is not known until the dataset is open.
  EXPECT_FALSE(Support.PSGetDefaultOrder());
  Items.Open();
  const vcl::TIndexDef order = Support.PSGetDefaultOrder().value();
  // Descending columns appear in DescFields alone. Position 1 is the column id, which the
  // statement names again as its last one, yet it is listed once.
  EXPECT_EQ(order.Fields, "price;id");
  EXPECT_EQ(order.DescFields, "name");

  Items.GetSQL().SetText("select * from items;");
  EXPECT_EQ(Support.PSGetTableName(), "items");
  Items.GetSQL().SetText("select * from (items)");
  EXPECT_EQ(Support.PSGetTableName(), "items");
  Items.GetSQL().SetText("select * from sa_rowgenerator(1, 3)");
  EXPECT_EQ(Support.PSGetTableName(), "");
}

TEST_F(Provider, AppliesChangesInATransaction) {
  // The rollback has to come first, since it leaves the three rows that the round with the commit
  // needs.
  for (const bool commit : {false, true}) {
    Support.PSStartTransaction();
    EXPECT_EQ(Execute("delete from items where price = ? and name <> ?", {4.0, "tea"}), 2);
    // The refused second start must leave the running transaction alone: the rows are still
    // deleted inside it and still there outside.
    EXPECT_RAISES(Support.PSStartTransaction(), EVeluneException, "already in progress");
    EXPECT_TRUE(Support.PSInTransaction());
    EXPECT_EQ(Stored(), 3);
    Support.PSEndTransaction(commit);
    EXPECT_EQ(Stored(), commit ? 1 : 3);
    EXPECT_FALSE(Session.GetConnected());
  }
}

TEST_F(Provider, AFailedStartCommitOrRollbackRaisesThoughExceptionsAreOff) {
  // Starting a transaction passes through a commit, so a failure of that call makes the start
  // fail.
  Spy.Fail("dbpp_commit");
  EXPECT_RAISES(Support.PSStartTransaction(), EVeluneException, Spy.kMessage);
  EXPECT_FALSE(Session.GetConnected());

  for (const bool commit : {false, true}) {
    Support.PSStartTransaction();
    Execute("delete from items", {});
    // Set after the delete, so that the failure hits the end of the transaction. The setting
    // covers one call, as the next round starts normally.
    Spy.Fail(commit ? "dbpp_commit" : "dbpp_rollback");
    EXPECT_RAISES(Support.PSEndTransaction(commit), EVeluneException, Spy.kMessage);
    EXPECT_FALSE(Session.GetConnected());
    // The error is raised although the session has exceptions switched off, and that setting is
    // the same afterwards.
    EXPECT_FALSE(Session.GetWantExceptions());
    // A failed commit stores nothing either, so the delete is lost both ways.
    EXPECT_EQ(Stored(), 3);
  }
}

TEST_F(Provider, GetsAResultSetOfItsOwn) {
  std::unique_ptr<vcl::TDataSet> rows;
  Execute("select name from items where id = ?", {2}, &rows);
  EXPECT_EQ(rows->FieldByName("name").GetAsString(), "jam");
  // The result set is what held the connection.
  rows.reset();
  EXPECT_FALSE(Session.GetConnected());

  EXPECT_THROW(Execute("select * from nowhere", {}, &rows), EVeluneDatasetError);
  // After a failure the pointer stays empty and the connection is given up.
  EXPECT_FALSE(rows || Session.GetConnected());
}

TEST_F(Provider, GetsAFailedUpdateWithItsCode) {
  // An exception without a code of its own gets 1, which then turns up below as the previous
  // error.
  const vcl::EUpdateError other =
      Support.PSGetUpdateException(std::make_exception_ptr(vcl::EAbort()), nullptr);
  EXPECT_EQ(other.GetErrorCode(), 1);
  try {
    // Row 1 exists, so the primary key refuses this.
    Execute("insert into items(id) values (?)", {1});
    FAIL();
  } catch (const EVeluneDatasetError& cause) {
    const vcl::EUpdateError error = Support.PSGetUpdateException(std::current_exception(), &other);
    EXPECT_STREQ(error.what(), cause.what());
    EXPECT_EQ(error.GetErrorCode(), cause.GetErrorCode());
    EXPECT_EQ(error.GetPreviousError(), 1);
    EXPECT_EQ(error.GetOriginalException(), std::current_exception());
  }
}

TEST_F(Provider, ExchangesTextAndParameters) {
  Support.PSSetCommandText("update items set price = :price where id = :id or id = :id");
  // An empty text is ignored: the parameters of the statement before it are still there below.
  Support.PSSetCommandText("");
  Items.ParamByName("price").SetAsFloat(9);
  Items.ParamByName("price").Clear();
  Items.ParamByName("id").SetAsInteger(1);
  Items.ParamByName("id").SetParamType(vptInputOutput);

  const std::deque<vcl::TParam> given = Support.PSGetParams()->GetItems();
  // Two names but three places, since id occurs twice. The later place repeats the value and the
  // type of the first.
  ASSERT_EQ(given.size(), 3);
  EXPECT_TRUE(given[0].Value.IsNull());
  EXPECT_EQ(given[2].Value, vcl::Variant(1));
  EXPECT_EQ(given[2].ParamType, vcl::ptInputOutput);

  vcl::TParams params;
  params.CreateParam(vcl::ftUnknown, "price", vcl::ptInput);
  // Given by name, this replaces the 1 for both places of id. The price has no value and arrives
  // as NULL.
  params.CreateParam(vcl::ftUnknown, "id", vcl::ptInput).Value = 3;
  Support.PSSetParams(params);
  // With the dataset closed, an empty list leaves the values as they are, so row 3 is still the
  // one updated.
  Support.PSSetParams(vcl::TParams());
  Support.PSExecute();
  EXPECT_EQ(Database.Value("select id from items where price is null"), vcl::Variant(3));
}

TEST_F(Provider, AClearedParameterReachesAFieldAsNull) {
  TVeluneParam param;
  param.SetAsFloat(1);
  param.Clear();
  Items.SetReadOnly(false);
  Items.Open();
  Items.Edit();
  Items.FieldByName("price").Assign(param);
  EXPECT_TRUE(Items.FieldByName("price").IsNull());
}

TEST_F(Provider, AResetReadsAgainAtTheSameRecordNumber) {
  Items.Open();
  // The rows run tea, rye, jam, so this is rye at number 2.
  Items.Next();
  Database.Run("insert into items values (4, 'salt', 1)");
  Support.PSReset();
  // Salt at price 1 now comes first and moves the others down. The reset keeps the number and not
  // the row, so number 2 is tea.
  EXPECT_EQ(Items.GetRecNo(), 2);
  EXPECT_EQ(Items.FieldByName("name").GetAsString(), "tea");
  // An empty list still has an effect on an open dataset: it closes it.
  Support.PSSetParams(vcl::TParams());
  EXPECT_FALSE(Items.GetActive());
}

TEST_F(Provider, OnlyAHandlerThatAppliedAChangeTakesItOver) {
  TAsaDataset delta;
  EXPECT_FALSE(Support.PSUpdateRecord(vcl::ukInsert, delta));
  // False means that the change was not dealt with here, which is the answer without a handler and
  // also for uaSkip. The handler gets the caller's own delta and not a copy.
  Items.OnUpdateRecord = [&](vcl::TDataSet& given, vcl::TUpdateKind kind, vcl::TUpdateAction& action) {
    EXPECT_EQ(&given, &delta);
    action = kind == vcl::ukInsert ? vcl::uaApplied : vcl::uaSkip;
  };
  EXPECT_TRUE(Support.PSUpdateRecord(vcl::ukInsert, delta));
  EXPECT_FALSE(Support.PSUpdateRecord(vcl::ukDelete, delta));
}

}  // namespace
}  // namespace kestrune
