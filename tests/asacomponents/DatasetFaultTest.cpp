/// Every client call of a dataset's work fails in turn.

#include "tests/asacomponents/DatasetFixture.h"

namespace kestrune {
namespace {

/// Beside `ds`, which has a grid and a calculated field that reads a blob, there is a lookup field's dataset
/// and a detail. The parameter is the code of the failure.
class DatasetFaults : public test::DatasetFixture, public testing::WithParamInterface<int> {
 protected:
  DatasetFaults() {
    db.MakeLoginCheap();
    // A blob's change is announced when its stream goes, and an error there is the application's to show.
    vcl::SetApplicationExceptionHandler(
        [this](vcl::TObject*, const std::exception& error) { errors.emplace_back(error.what()); });
    for (TAsaDataset* dataSet : {&names, &detail}) dataSet->SetSession(session.get());
    names.GetSQL().SetText("select 1 as n, 'one' as word union all select 2, 'two'");
    detail.GetSQL().SetText("select name from items where id = :id");
    source.SetDataSet(&ds);
    detail.SetDataSource(&source);

    ds.GetSQL().SetText(kItems);
    ds.SetReadOnly(false);
    ds.SetSyncInserts(true);
    ds.AddField<vcl::TIntegerField>("id");
    ds.AddField<vcl::TMemoField>("note");
    ds.AddField<vcl::TStringField>("brief", vcl::fkCalculated);
    ds.OnCalcFields = [this](vcl::TDataSet&) { Field("brief").SetAsString(Text("note").substr(0, 3)); };
    auto& word = ds.AddField<vcl::TStringField>("word", vcl::fkLookup);
    word.SetLookupDataSet(&names);
    word.SetKeyFields("id");
    word.SetLookupKeyFields("n");
    word.SetLookupResultField("word");
  }

  ~DatasetFaults() override { vcl::SetApplicationExceptionHandler(nullptr); }

  /// Counts in `saved` the changes that were reported as made.
  void Work(int& saved) {
    ds.Open();
    detail.Open();
    EXPECT_THAT(grid.Paint("brief"), testing::ElementsAre("fir", "sec", ""));
    EXPECT_TRUE(ds.Locate("id", 2));
    EXPECT_EQ(Text("word") + detail.FieldByName("name").GetAsString(), "twobob");
    ds.Edit();
    EXPECT_EQ(Field("note").GetOldValue(), vcl::Variant("second"));
    Field("note").SetAsString("mine");
    ds.Post();
    ++saved;
    ds.InsertRecord({4, "new"});
    ++saved;
    EXPECT_EQ(Text("id"), "4");
    ds.First();
    ds.Delete();
    ++saved;
    EXPECT_EQ(Walk(ds, "id"), "2 3 4");
  }

  void Reset() {
    for (TAsaDataset* dataSet : {&detail, &ds, &names}) dataSet->Close();
    EXPECT_EQ(session->GetDataSetCount(), 0);
    session->Open();
    db.Run("delete from items");
    db.Run("insert into items values (1, 'ann', 0, 'first'), (2, 'bob', 0, 'second'), (3, 'cy', 0, null)");
    errors.clear();
  }

  std::vector<std::string> errors;
  TAsaDataset names;
  TAsaDataset detail;
  vcl::TDataSource source;
  test::Grid grid{ds};
};

TEST_P(DatasetFaults, EveryRunEndsInTheRightResultOrAReportedError) {
  const std::string states[] = {"first second -", "first mine -", "first mine - new", "mine - new"};
  for (int request = 1; !HasFailure(); ++request) {
    SCOPED_TRACE(request);
    Reset();
    spy.Clear();
    spy.FailRequest(request, GetParam());
    int saved = 0;
    try {
      Work(saved);
    } catch (const vcl::Exception& error) {
      errors.emplace_back(error.what());
    }
    if (!errors.empty()) {
      EXPECT_THAT(errors[0], testing::StartsWith("Error -")) << spy.Calls().at(request - 1);
    }
    EXPECT_TRUE(session->GetConnected() || !ds.GetActive());
    if (spy.Disarm()) {
      EXPECT_EQ(saved, 3);
      break;
    }
    // The change that was under way may be made, too.
    EXPECT_THAT(Stored("note"), testing::AnyOf(states[saved], states[std::min(saved + 1, 3)]));
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, DatasetFaults,
                         testing::Values(test::ClientSpy::kError, test::kConnectionLost));

}  // namespace
}  // namespace kestrune
