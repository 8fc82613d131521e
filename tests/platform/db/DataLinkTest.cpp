#include <algorithm>
#include <numeric>
#include <random>

#include "tests/platform/db/MemoryDataSet.h"
#include "tests/support/Testing.h"

namespace test {
namespace {

using namespace vcl;

/// Paints like a grid: all its rows after a change, but after a scroll only the rows that came into view.
class TGridLink : public TDataLink {
 public:
  TGridLink(TDataSource& source, int rows) {
    SetBufferCount(rows);
    SetDataSource(&source);
  }

  void Repaint() {
    Shown.resize(GetRecordCount());
    for (int row = 0; row < std::ssize(Shown); ++row) Paint(row);
  }

  std::vector<int> Shown;

 private:
  void Paint(int row) {
    const int active = GetActiveRecord();
    SetActiveRecord(row);
    Shown.at(row) = GetDataSet()->FieldByName("id").GetAsInteger();
    SetActiveRecord(active);
  }

  void ActiveChanged() override { Repaint(); }
  void DataSetChanged() override { Repaint(); }
  void RecordChanged(TField*) override { Paint(GetActiveRecord()); }
  void DataSetScrolled(int distance) override {
    const std::vector<int> before = Shown;
    for (int row = 0; row < std::ssize(Shown); ++row)
      if (row + distance >= 0 && row + distance < std::ssize(before))
        Shown[row] = before[row + distance];
      else
        Paint(row);
  }
};

/// Reports each notice by name.
class TListeningLink : public TDataLink {
 public:
  std::function<void(std::string_view)> OnNotice;

 private:
  void ActiveChanged() override { Fire(OnNotice, "Active"); }
  void EditingChanged() override { Fire(OnNotice, "Editing"); }
  void RecordChanged(TField* field) override { Fire(OnNotice, field ? field->GetFieldName() : "Record"); }
  void DataSetChanged() override { Fire(OnNotice, "DataSet"); }
  void DataSetScrolled(int) override { Fire(OnNotice, "Scrolled"); }
  void LayoutChanged() override { Fire(OnNotice, "Layout"); }
  void UpdateData() override { Fire(OnNotice, "Update"); }
};

TEST(DataLink, RandomWorkAgreesWithAVector) {
  for (const int seed : {1, 2, 3, 4, 5, 6}) {
    std::mt19937 random(seed);
    const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
    TMemoryDataSet data(seed * seed * 2 - 2);
    TDataSource source;
    source.SetDataSet(&data);
    TGridLink large(source, seed == 2 ? 1 : 20);
    TGridLink small(source, seed == 2 ? 1 : 3);
    data.Open();

    std::vector<int> ids = data.StoredIds();
    int at = 0;
    const auto check = [&] {
      for (const TGridLink* grid : {&large, &small}) {
        const int count = std::min<int>(grid->GetBufferCount(), std::ssize(ids));
        const int first = at - grid->GetActiveRecord();
        ASSERT_TRUE(first >= 0 && first + count <= std::ssize(ids));
        ASSERT_EQ(grid->Shown, std::vector(ids.begin() + first, ids.begin() + first + count));
      }
    };
    const auto moveTo = [&](int row) { at = std::max(std::min<int>(row, std::ssize(ids) - 1), 0); };

    for (int step = 1000; step < 3000 && !HasFailure(); ++step) {
      const int action = ids.empty() ? below(5) : below(9);
      SCOPED_TRACE(Format("seed %d, step %d, action %d", {seed, step, action}));
      if (action <= 1) {
        const int from = at;
        const int distance = action == 0 ? below(5) - 2 : below(61) - 30;
        moveTo(at + distance);
        ASSERT_EQ(large.MoveBy(distance), at - from);
      } else if (action == 2) {
        const bool last = below(2);
        last ? data.Last() : data.First();
        moveTo(last ? step : 0);
      } else if (action <= 4) {
        action == 3 ? data.Insert() : data.Append();
        if (action == 4) at = static_cast<int>(ids.size());
        ids.insert(ids.begin() + at, step);
        data.FieldByName("id").SetAsInteger(step);
        if (below(50) == 0) {
          small.SetBufferCount(1 + below(30));
          small.Repaint();
          large.Repaint();
        }
        check();
        if (below(2)) {
          data.Post();
        } else {
          data.Cancel();
          ids.erase(ids.begin() + at);
          moveTo(at);
        }
      } else if (action == 5) {
        data.Delete();
        ids.erase(ids.begin() + at);
        moveTo(at);
      } else if (action == 6) {
        ASSERT_TRUE(small.Edit());
        data.FieldByName("id").SetAsInteger(ids[at] = step);
        data.Post();
      } else if (action == 7) {
        const TBookmark bookmark = data.GetBookmark();
        data.DisableControls();
        data.MoveBy(below(61) - 30);
        data.GotoBookmark(bookmark);
        data.EnableControls();
      } else {
        data.Refresh();
      }
      check();
      ASSERT_EQ(data.StoredIds(), ids);
    }
  }
}

TEST(DataLink, HearsWhatHappens) {
  std::string notices;
  const auto heard = [&] { return std::exchange(notices, {}); };
  TMemoryDataSet data(3);
  TDataSource source;
  TListeningLink link;
  link.OnNotice = [&](std::string_view notice) { (notices += notice) += ' '; };
  link.SetDataSource(&source);
  source.SetDataSet(&data);

  data.Open();
  data.Next();
  EXPECT_EQ(heard(), "Active Scrolled ");
  EXPECT_TRUE(link.Edit());
  data.FieldByName("name").SetAsString("x");
  data.Post();
  EXPECT_EQ(heard(), "Editing Record name Update Editing DataSet ");

  data.DisableControls();
  data.DisableControls();
  data.Next();
  data.Edit();
  data.EnableControls();
  EXPECT_EQ(heard(), "");
  data.EnableControls();
  EXPECT_EQ(heard(), "Editing DataSet ");

  source.SetDataSet(nullptr);
  data.Cancel();
  source.SetDataSet(&data);
  EXPECT_EQ(heard(), "Active Editing Active ");

  data.DisableControls();
  data.Close();
  EXPECT_EQ(heard(), "Active ") << "its fields are about to be freed";
  data.Open();
  EXPECT_EQ(heard(), "");
  data.EnableControls();
  EXPECT_EQ(heard(), "Active ");
}

TEST(DataLink, ASourceRefusesACircle) {
  TMemoryDataSet master, detail;
  TDataSource masterSource, detailSource;
  detailSource.SetDataSet(&detail);
  detail.Master.SetDataSource(&masterSource);
  EXPECT_RAISES(masterSource.SetDataSet(&detail), EDatabaseError, "Circular");
  masterSource.SetDataSet(&master);
  EXPECT_TRUE(master.IsLinkedTo(&detailSource));
  EXPECT_FALSE(detail.IsLinkedTo(&masterSource));
}

TEST(DataLink, EverythingCanGoInAnyOrderAlsoInsideANotice) {
  std::array order = {0, 1, 2, 3, 4};
  do {
    for (std::size_t inside = 0; inside <= order.size(); ++inside) {
      auto data = std::make_unique<TMemoryDataSet>(3);
      auto field = std::make_unique<TIntegerField>();
      auto source = std::make_unique<TDataSource>();
      auto first = std::make_unique<TListeningLink>();
      auto second = std::make_unique<TListeningLink>();
      field->SetFieldName("id");
      field->SetDataSet(data.get());
      source->SetDataSet(data.get());
      first->SetDataSource(source.get());
      second->SetDataSource(source.get());
      data->Open();
      data->Edit();

      const std::function<void()> destroy[] = {[&] { data.reset(); }, [&] { field.reset(); },
                                               [&] { source.reset(); }, [&] { first.reset(); },
                                               [&] { second.reset(); }};
      first->OnNotice = [&](std::string_view notice) {
        if (notice != "id") return;
        for (std::size_t i = 0; i < inside; ++i) destroy[order[i]]();
      };
      try {
        field->SetAsInteger(5);
      } catch (const EAbort&) {
        EXPECT_FALSE(data);
      }

      for (const int next : order) {
        EXPECT_TRUE(!second || second->GetActive() == (data && source));
        EXPECT_TRUE(!source || source->GetDataSet() == data.get());
        EXPECT_TRUE(!field || field->GetDataSet() == data.get());
        if (data) data->Next();
        destroy[next]();
      }
    }
  } while (std::ranges::next_permutation(order).found);
}

}  // namespace
}  // namespace test
