/// From the SQL text to an open dataset and back: parameters, preparing, the session, and masters.

#include <algorithm>
#include <functional>
#include <limits>

#include "platform/rtl/FormFile.h"
#include "platform/rtl/Properties.h"
#include "tests/asacomponents/DatasetFixture.h"

namespace kestrune {
namespace {

using DatasetLife = test::DatasetFixture;

// The list fetched before the first text is the one checked after each later change, so a caller
// may hold on to the reference that GetParams returns.
TEST_F(DatasetLife, ParametersKeepTheirListAndValuesWhenTheTextChanges) {
  TVeluneParams& params = ds.GetParams();
  ds.GetSQL().SetText("select name from items where id >= :low and name <> '5\" disk'");
  ds.ParamByName("low").SetAsInteger(2);
  ds.Open();
  EXPECT_EQ(Walk(ds, "name"), "bob cy");
  EXPECT_RAISES(ds.ResetParamsList(), vcl::EDatabaseError, "open dataset");

  // Adding text closes the open dataset. The apostrophe inside the comment must not open a string,
  // or the parameters after it would be lost. The count is one entry per occurrence: low, qty, LOW
  // and nothing. The 2 given to low before the change has to survive and also serve :LOW, because
  // a null there would make id <> null + 5 reject each row. With 2 and 30, bob (qty 20) stays and
  // cy (qty 30) goes.
  ds.GetSQL().Add("/* it's */ and qty < :qty and id <> :LOW + 5 and :nothing is null;");
  EXPECT_FALSE(ds.GetActive());
  ASSERT_EQ(params.GetCount(), 4);
  params.ParamByName("qty").SetAsInteger(30);
  params.ParamByName("nothing").Clear();
  ds.Open();
  EXPECT_EQ(Walk(ds, "name"), "bob");

  // With the check off, a new text leaves the four old entries alone although it has none of them,
  // and its double colon comes back as written. The form file test below shows the same a::b with
  // the check on, where it comes back as a:b.
  ds.SetParamCheck(false);
  ds.GetSQL().SetText("select a::b");
  EXPECT_EQ(params.GetCount(), 4);
  EXPECT_EQ(ds.GetText(), "select a::b\r\n");
}

TEST_F(DatasetLife, LargeIntegersAndBytesReachTheServerExactly) {
  // This is 2^53 + 1, the first whole number that a double cannot hold. A detour through a double
  // would give 9007199254740992, which is the key of the other row, so the update would hit the
  // wrong one and still report one affected row.
  constexpr std::int64_t kKey = (std::int64_t{1} << 53) + 1;
  // The zeros at the start and in the middle would cut the value short wherever it passed as
  // zero-ended text. Four bytes fill binary(4) exactly, so padding plays no part in the
  // comparison.
  const vcl::TBytes bytes = {std::byte{0}, std::byte{0x81}, std::byte{0}, std::byte{7}};
  db.Run("create table big(k bigint, data long binary, tag binary(4))");
  db.Run("insert into big(k) values (9007199254740992), (9007199254740993)");
  ds.GetSQL().SetText("update big set data = :data , tag = :data where k = :k");
  ds.ParamByName("k").SetValue(kKey);
  ds.ParamByName("data").SetValue(bytes);
  ds.ExecSQL();
  EXPECT_EQ(ds.GetRowsAffected(), 1);

  Browse("select * from big order by k");
  ASSERT_TRUE(ds.Locate("k", kKey));
  EXPECT_EQ(ds.GetRecNo(), 2);
  for (const char* name : {"data", "tag"}) {
    // The value goes back from a field into a fresh parameter, so the type that Assign takes from
    // the field is tested too, for the blob and for the fixed bytes.
    TVeluneParam param;
    param.Assign(Field(name));
    EXPECT_EQ(param.GetValue(), vcl::Variant(bytes)) << name;
  }
}

TEST_F(DatasetLife, AnEmptyByteStringIsStoredAsAnEmptyValue) {
  db.Run("create table e(id integer, v varbinary(4) null, b long binary null)");
  ds.GetSQL().SetText("insert into e values (1, :v, :b)");
  ds.ParamByName("v").SetAsBlob({});
  ds.ParamByName("b").SetAsBinary("");
  ds.ExecSQL();
  // The length of a null is null, and joining with a null gives null. The text "0,0" therefore
  // proves that both columns hold an empty value and not a null.
  EXPECT_EQ(db.Value("select length(v) || ',' || length(b) from e").ToString(), "0,0");
}

TEST_F(DatasetLife, AParameterValueWithoutAFormForTheServerIsADatabaseErrorThatNamesIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // This is 2^64 - 1, more than a signed 64-bit integer can hold.
  const std::uint64_t tooLarge = 18446744073709551615U;
  const struct {
    const char* sql;
    std::function<void(TVeluneParam&)> give;
  } cases[] = {
      {"select * from items where id = :p", [&](TVeluneParam& p) { p.SetValue(tooLarge); }},
      {"update items set qty = 1 where id = :p", [&](TVeluneParam& p) { p.SetValue(tooLarge); }},
      {"select * from items where :p is null", [&](TVeluneParam& p) { p.SetAsDate(vcl::TDateTime{nan}); }},
      {"select * from items where :p is null", [&](TVeluneParam& p) { p.SetAsTime(vcl::TDateTime{nan}); }},
      {"select * from items where :p is null",
       [&](TVeluneParam& p) {
         // The declared type is what turns the plain double into a date here, so a NaN must be
         // caught on this way as well as in SetAsDate.
         p.SetDataType(vtDate);
         p.SetValue(nan);
       }},
  };
  for (const auto& [sql, give] : cases) {
    SCOPED_TRACE(sql);
    ds.GetSQL().SetText(sql);
    // Setting the value is part of the tested call, so the error may come from the setter or from
    // running the statement.
    const auto run = [&] {
      give(ds.ParamByName("p"));
      if (std::string_view(sql).starts_with("select"))
        ds.Open();
      else
        ds.ExecSQL();
    };
    EXPECT_RAISES(run(), vcl::EDatabaseError, "Invalid value for parameter 'p': ");
    EXPECT_FALSE(ds.GetActive());
  }
  // The refused update has changed no row.
  EXPECT_EQ(Stored("qty"), "10 20 30");
}

TEST_F(DatasetLife, TheSessionIsHeldJustWhileItIsNeeded) {
  // Without KeepConnection the session is connected just while a dataset is open or prepared, so
  // each release below can be seen in GetConnected.
  session->SetKeepConnection(false);
  ds.GetSQL().SetText("update items set qty = qty + 1");
  ds.ExecSQL();
  EXPECT_FALSE(session->GetConnected() || ds.GetPrepared());

  ds.Prepare();
  // Preparing twice must count as one hold, since the single UnPrepare further down has to free
  // the session.
  ds.Prepare();
  // Forgets the calls made by the two Prepare calls, so that the check below sees those of ExecSQL
  // alone.
  spy.Clear();
  ds.ExecSQL();
  EXPECT_THAT(spy.Calls("dbpp_prepare"), testing::IsEmpty());
  // Both runs have counted: 10, 20 and 30 were raised by one unprepared and by one prepared.
  EXPECT_EQ(Stored("qty"), "12 22 32");
  EXPECT_RAISES(ds.SetReadOnly(false), vcl::EDatabaseError, "open or prepared dataset");
  EXPECT_RAISES(ds.SetSession(nullptr), vcl::EDatabaseError, "open or prepared dataset");
  ds.UnPrepare();
  EXPECT_FALSE(session->GetConnected());

  Browse();
  EXPECT_EQ(session->GetDataSetCount(), 1);
  ds.SetCursorType(actDefault);
  // Each of these would change or drop the statement under the open cursor. A refusal must leave
  // the dataset open and add no hold, as the single Close that follows has to end the connection.
  for (const auto& refused : std::initializer_list<std::function<void()>>{
           [&] { ds.ExecSQL(); }, [&] { ds.UnPrepare(); }, [&] { ds.SetSyncInserts(true); },
           [&] { ds.SetCursorType(actUnique); }})
    EXPECT_RAISES(refused(), vcl::EDatabaseError, "open dataset");
  ds.Close();
  EXPECT_FALSE(session->GetConnected());
}

TEST_F(DatasetLife, AFailedOpenSaysWhyAndHoldsNothing) {
  EXPECT_RAISES(ds.Open(), vcl::EDatabaseError, "No SQL statement available");
  EXPECT_RAISES(ds.Resume(), vcl::EDatabaseError, "The Stored Procedure has completed");
  // A statement that the server refuses raises an error that carries the server's negative code,
  // unlike the plain database errors above that are found without the server.
  EXPECT_THAT([&] { Browse("select * from nowhere"); },
              testing::Throws<EVeluneDatasetError>(
                  testing::Property(&EVeluneDatasetError::GetErrorCode, testing::Lt(0))));
  EXPECT_EQ(session->GetDataSetCount(), 0);

  // Only a failed `Prepare` holds on, until the dataset lets go.
  EXPECT_RAISES(ds.Prepare(), EVeluneDatasetError, "nowhere");
  EXPECT_EQ(session->GetDataSetCount(), 1);
  // A prepared dataset refuses this call. It passes here because the failed Prepare left a hold on
  // the session but no prepared statement.
  ds.SetSession(nullptr);
  EXPECT_EQ(session->GetDataSetCount(), 0);
  EXPECT_RAISES(Browse(), EVeluneException, "not linked to a session");
}

TEST_F(DatasetLife, ADatasetThatLostItsConnectionWhilePreparingConnectsAgain) {
  ds.GetSQL().SetText(kItems);
  spy.Fail("dbpp_prepare", test::kConnectionLost);
  EXPECT_RAISES(ds.Prepare(), EVeluneDatasetError, "Error -308");
  // The failed Prepare still holds the session, whose connection is gone. Open has to connect
  // again instead of trusting that hold, and the count of 1 at the end shows that the dataset was
  // not entered twice.
  ds.Open();
  EXPECT_EQ(Walk(ds, "id"), "1 2 3");
  EXPECT_EQ(session->GetDataSetCount(), 1);
}

TEST_F(DatasetLife, ClosingTheSessionClosesTheDatasetWhateverItsHandlerSays) {
  ds.GetSQL().SetText(kItems);
  ds.Prepare();
  ds.Open();
  // An EAbort from BeforeClose normally keeps a dataset open. When the session itself closes, the
  // handler must not be able to stop it, or the dataset would be left with a cursor on a closed
  // connection.
  ds.BeforeClose = [](vcl::TDataSet&) { throw vcl::EAbort(); };
  session->Close();
  EXPECT_FALSE(ds.GetActive() || ds.GetPrepared() || session->GetConnected());
  EXPECT_EQ(session->GetDataSetCount(), 0);
  ds.Open();
  EXPECT_EQ(Walk(ds, "id"), "1 2 3");
}

TEST_F(DatasetLife, ACommitThatFailsAsTheCursorClosesRaisesUnlessTheDatasetIsDestroyed) {
  // Opening this text shows the new row with id 4, but its commit fails on a foreign key. As the
  // commit comes with the closing of the cursor, the failure surfaces there and not in Open.
  const std::string orphan = db.CreateOrphanInsert();
  int errors = 0;
  session->OnError = [&](vcl::TObject*) { ++errors; };

  vcl::TStrings other;
  other.SetText("select 1 as one");
  // These are four ways that close the cursor. The one with SetSQL must stay last, because the
  // check after the loop opens whatever text was set last and expects "one".
  const std::function<void()> closes[] = {
      [&] { ds.Close(); },
      [&] { ds.Refresh(); },
      [&] { ds.GetSQL().SetText("select 2 as two"); },
      [&] { ds.SetSQL(other); },
  };
  for (const auto& close : closes) {
    Browse(orphan);
    ASSERT_EQ(Text("id"), "4");
    const int before = errors;
    EXPECT_RAISES(close(), EVeluneDatasetError, "FOREIGN KEY");
    EXPECT_FALSE(ds.GetActive() || ds.GetPrepared());
    // The failure is announced once for each close, even where a close is part of a larger step
    // such as Refresh.
    EXPECT_EQ(errors, before + 1);
  }
  // The new text is taken all the same.
  ds.Open();
  EXPECT_EQ(Text("one"), "1");
  ds.Close();

  {
    // A destructor cannot pass the error on, so leaving the block must not throw. The failure can
    // still be read from the session's last error code, and the empty table shows that the insert
    // was not kept.
    TAsaDataset destroyed;
    destroyed.SetSession(session.get());
    destroyed.GetSQL().SetText(orphan);
    destroyed.Open();
  }
  EXPECT_EQ(session->GetLastErrorCode(), -1042);
  EXPECT_EQ(db.Value("select count(*) from children"), vcl::Variant(0));
}

TEST_F(DatasetLife, ResumeShowsTheNextResultSetAndReportsAFailure) {
  // The two result sets differ in their columns, so Resume has to describe the cursor again and
  // build new fields before "name" can be read.
  db.Run("create procedure two() begin select id from items; select name, qty from items where id > 1; end");
  Browse("call two()");
  EXPECT_RAISES(ds.Refresh(), vcl::EDatabaseError, "on a Stored Procedure");
  ds.Resume();
  EXPECT_EQ(Walk(ds, "name"), "bob cy");
  // No third result set exists, so this call ends the procedure and closes the dataset without an
  // error.
  ds.Resume();
  EXPECT_FALSE(ds.GetActive() || ds.GetPrepared());

  // Resume is made to fail at each of its stages in turn. The open parenthesis in the last name
  // tells the fetch of a single row from dbpp_fetch_array, which starts alike.
  for (const char* call : {"dbpp_resume", "dbpp_describe_cursor", "dbpp_fetch_array", "dbpp_fetch("}) {
    ds.Open();
    // The failure is set after Open, which may use the same calls and would otherwise take it.
    spy.Fail(call);
    EXPECT_RAISES(ds.Resume(), EVeluneDatasetError, spy.kMessage) << call;
    EXPECT_FALSE(ds.GetActive());
    EXPECT_EQ(session->GetDataSetCount(), 0);
  }
}

TEST_F(DatasetLife, AFormFileHoldsThePublishedProperties) {
  ZelAsaDS::Register();
  vcl::TComponent written;
  auto& query = written.Create<TAsaDataset>();
  query.SetName("Query");
  // No equals sign means no property was written: a component still at its defaults leaves nothing
  // but its name and class in the form.
  EXPECT_THAT(vcl::WriteComponent(written), testing::Not(testing::HasSubstr("=")));
  query.GetSQL().SetText("select :a , a::b");
  query.ParamByName("a").SetAsInteger(5);
  query.SetReadOnly(false);
  query.SetCursorType(actInsensitive);

  vcl::TComponent read;
  vcl::ReadComponent(vcl::WriteComponent(written), read);
  auto& copy = dynamic_cast<TAsaDataset&>(*read.FindComponent("Query"));
  // The double colon is an escape: it comes out as one colon and makes no parameter, so b is not
  // in the list.
  EXPECT_EQ(copy.GetText(), "select :a , a:b\r\n");
  EXPECT_TRUE(copy.GetParams().IsEqual(query.GetParams()));
  EXPECT_FALSE(copy.GetReadOnly());
  EXPECT_EQ(copy.GetCursorType(), actInsensitive);
}

// A detail dataset that follows the items in ds through a data source. The parameter id is given
// no value and takes the master's field of that name. Item 1 shows parts a and b, item 2 shows c,
// and item 3 has none.
class MasterDetail : public test::DatasetFixture {
 protected:
  static constexpr char kParts[] = "select * from parts where item = :id and part <> :skip order by part";

  MasterDetail() {
    db.Run("create table parts(item integer, part varchar(5))");
    db.Run("insert into parts values (1, 'a'), (1, 'b'), (1, 'x'), (2, 'c')");
    OpenToEdit();
    source.SetDataSet(&ds);
    detail.SetSession(session.get());
    detail.SetDataSource(&source);
    detail.SetReadOnly(false);
    detail.GetSQL().SetText(kParts);
    // A parameter with a value of its own is not looked up in the master, which has no field
    // called skip.
    detail.ParamByName("skip").SetAsString("x");
    detail.Open();
  }

  // Leaves the detail in edit state on purpose, since the tests want the move of the master to
  // post it.
  void RenamePart(std::string_view name) {
    detail.Edit();
    detail.FieldByName("part").SetAsString(name);
  }
  // Reads the table through db and not through detail, so an edit that is still pending does not
  // show.
  std::string StoredParts() {
    return db.Value("select group_concat(item || part, ' ') from parts").ToString();
  }

  vcl::TDataSource source;
  // Declared after source, so it is destroyed first, and both go before the ds of the base class.
  TAsaDataset detail;
};

TEST_F(MasterDetail, TheDetailFollowsWithoutBeingPreparedAgain) {
  EXPECT_EQ(Walk(detail, "part"), "a b");
  spy.Clear();
  ds.Next();
  EXPECT_EQ(Walk(detail, "part"), "c");
  ds.Next();
  EXPECT_TRUE(detail.IsEmpty());
  ds.Prior();
  EXPECT_THAT(spy.Calls("dbpp_prepare"), testing::IsEmpty());

  // Closing the master leaves the detail on the rows of the last item. Opening it again starts at
  // item 1, and the detail follows.
  ds.Close();
  EXPECT_EQ(Walk(detail, "part"), "c");
  ds.Open();
  EXPECT_EQ(Walk(detail, "part"), "a b");

  // The source already reads from ds, so ds would be its own master.
  EXPECT_RAISES(ds.SetDataSource(&source), vcl::EDatabaseError, "Circular");
  detail.GetSQL().SetText("select * from parts where item = :other");
  EXPECT_RAISES(detail.Open(), vcl::EDatabaseError, "Field 'other' not found");
}

TEST_F(MasterDetail, AnEditOfTheDetailIsPostedToItsOwnRowBeforeTheMasterLeaves) {
  RenamePart("a2");
  // The pending edit has to be posted while the parameter id is still 1. Posted after the move, it
  // would meet the rows of item 2.
  ds.Next();
  EXPECT_EQ(StoredParts(), "1a2 1b 1x 2c");

  RenamePart("c2");
  ds.DisableControls();
  // The master has not moved in between, so the detail must neither be opened again nor lose its
  // edit.
  ds.EnableControls();
  EXPECT_EQ(detail.GetState(), vcl::dsEdit);
  ds.DisableControls();
  // While controls are disabled the detail lags behind the master. EnableControls then makes it
  // catch up, and c2 must still go to item 2 before the rows of item 1 are read.
  ds.First();
  ds.EnableControls();
  EXPECT_EQ(StoredParts(), "1a2 1b 1x 2c2");
  EXPECT_EQ(Walk(detail, "part"), "a2 b");
}

TEST_F(MasterDetail, AFailureOpensTheDetailAnewButALostConnectionIsReported) {
  // An ordinary failure to open the cursor again is overcome by opening the detail from the start,
  // so the master's move raises nothing. A lost connection cannot be overcome this way and closes
  // both datasets and the session.
  spy.Fail("dbpp_open");
  ds.Next();
  EXPECT_EQ(Walk(detail, "part"), "c");

  spy.Fail("dbpp_open", test::kConnectionLost);
  EXPECT_RAISES(ds.Next(), EVeluneDatasetError, "Error -308");
  EXPECT_FALSE(ds.GetActive() || detail.GetActive() || session->GetConnected());
}

TEST_F(MasterDetail, AllCanBeDestroyedInAnyOrder) {
  // The order has to start sorted, because next_permutation stops after the last one in sequence.
  // From here the loop passes through all 24.
  std::array order = {0, 1, 2, 3};
  do {
    SCOPED_TRACE(testing::PrintToString(order));
    std::array<std::unique_ptr<vcl::TComponent>, 4> all = {db.Connect(), std::make_unique<TAsaDataset>(),
                                                           std::make_unique<vcl::TDataSource>(),
                                                           std::make_unique<TAsaDataset>()};
    // These references outlive the objects they name, so each use below first asks whether the
    // owning pointer is still set.
    auto& connection = dynamic_cast<TAsaSession&>(*all[0]);
    auto& items = dynamic_cast<TAsaDataset&>(*all[1]);
    auto& link = dynamic_cast<vcl::TDataSource&>(*all[2]);
    auto& parts = dynamic_cast<TAsaDataset&>(*all[3]);
    link.SetDataSet(&items);
    parts.SetDataSource(&link);
    items.GetSQL().SetText(kItems);
    parts.GetSQL().SetText("select * from parts where item = :id");
    for (TAsaDataset* dataSet : {&items, &parts}) {
      dataSet->SetSession(&connection);
      dataSet->SetReadOnly(false);
      dataSet->Open();
    }
    // Leaves an unposted row, so that the destruction also meets a dataset in the middle of an
    // insert.
    parts.Append();

    for (const int index : order) {
      all[index].reset();
      if (all[0]) {
        // The session must forget each dataset as it goes: two at first, and one once items or
        // parts is gone.
        EXPECT_EQ(connection.GetDataSetCount(), !!all[1] + !!all[3]);
      }
      for (TAsaDataset* left : {all[1] ? &items : nullptr, all[3] ? &parts : nullptr}) {
        if (!left) continue;
        // A dataset closes with its session and with nothing else. Losing the data source or the
        // other dataset leaves it open, and losing the session also clears its GetSession.
        EXPECT_EQ(left->GetActive(), !!all[0]);
        EXPECT_EQ(left->GetSession(), all[0].get());
        // Moving shows that the remaining dataset still works and does not reach for a master or
        // detail that is gone.
        if (left->GetActive()) left->Last();
      }
    }
  } while (std::ranges::next_permutation(order).found);
}

}  // namespace
}  // namespace kestrune
