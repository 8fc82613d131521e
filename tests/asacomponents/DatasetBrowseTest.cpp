/// Fields, moves, bookmarks and the filter.

#include <climits>
#include <random>

#include "tests/asacomponents/DatasetFixture.h"

namespace kestrune {
namespace {

using DatasetBrowse = test::DatasetFixture;
using vcl::Variant;

TEST_F(DatasetBrowse, EveryTypeIsStoredReadBackAndFound) {
  const vcl::TDateTime day = vcl::EncodeDate(1815, 12, 10);
  const vcl::TDateTime time = vcl::EncodeTime(10, 30, 59, 999);
  const vcl::TBytes bytes = {std::byte{0}, std::byte{0xFF}, std::byte{0}};
  const struct {
    std::string column;
    vcl::TFieldType type;
    int size;
    Variant value;
  } cases[] = {
      {"varchar(3)", vcl::ftString, 3, "aé€"},
      {"nvarchar(3)", vcl::ftWideString, 3, "🦉🦉🦉"},
      {"nchar(1)", vcl::ftWideString, 1, "ж"},
      {"smallint", vcl::ftInteger, 0, -32768},
      {"bigint", vcl::ftLargeint, 0, std::numeric_limits<std::int64_t>::max()},
      {"unsigned int", vcl::ftLargeint, 0, 4'294'967'295LL},
      {"double", vcl::ftFloat, 0, -0.1},
      {"decimal(19,4)", vcl::ftCurrency, 0, 12.25},
      {"date", vcl::ftDate, 0, day},
      {"time", vcl::ftTime, 0, time},
      {"timestamp", vcl::ftDateTime, 0, vcl::ComposeDateTime(day, time)},
      {"bit", vcl::ftBoolean, 0, true},
      {"binary(3)", vcl::ftVarBytes, 3, bytes},
      {"varbinary(8)", vcl::ftVarBytes, 8, vcl::TBytes{std::byte{7}}},
      {"long varchar", vcl::ftMemo, 0, "aé€"},
      {"long nvarchar", vcl::ftWideMemo, 0, "ж🦉"},
      {"long binary", vcl::ftBlob, 0, bytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    db.Run("create table t(n integer, v " + c.column + " null)");
    OpenToEdit("select * from t order by n");
    EXPECT_EQ(Field("v").GetDataType(), c.type);
    EXPECT_EQ(Field("v").GetSize(), c.size);
    ds.AppendRecord({1});
    ds.AppendRecord({2, c.value});
    EXPECT_EQ(Field("v").GetValue(), c.value);

    ds.First();
    EXPECT_TRUE(Field("v").IsNull());
    if (!Field("v").IsBlob()) {
      EXPECT_EQ(ds.Lookup("v", c.value, "n"), Variant(2));
    }
    ds.Edit();
    Field("v").SetValue(c.value);
    ds.Post();
    EXPECT_EQ(db.Value("select count(*) from t a, t b where a.v = b.v"), Variant(4));
    ds.Close();

    ds.GetSQL().SetText("select n from t where v = :v order by n");
    ds.ParamByName("v").SetDataType(vtUnknown);
    ds.ParamByName("v").SetValue(c.value);
    ds.Open();
    EXPECT_EQ(Walk(ds, "n"), "1 2");
    ds.Close();
    db.Run("drop table t");
  }
}

TEST_F(DatasetBrowse, WideTextIsCutBetweenCharactersAndNeverOverruns) {
  const TVeluneFieldDef def("v", 0, 0, {.DataType = vtWideString, .Size = 9, .DisplayLen = 2});
  vcl::TBytes field(8, std::byte{'!'});
  AsaRecBufToField(def, vcl::BytesOf(std::string_view("ab🦉cd\0", 9)), field);
  EXPECT_EQ(vcl::Utf8Of(field), std::string_view("a\0b\0\0\0!!", 8));

  vcl::TBytes column(9, std::byte{'!'});
  AsaFieldToRecBuf(def, column, vcl::BytesOf(std::u16string_view(u"a🦉🦉")));
  EXPECT_EQ(vcl::Utf8Of(column), std::string_view("a🦉\0\0\0\0", 9));
}

TEST_F(DatasetBrowse, ARowOfMoreThan64KBKeepsItsCalculatedFields) {
  std::string columns = "id integer";
  for (char name = 'a'; name <= 'i'; ++name)
    columns += vcl::Format(", %s varchar(8000)", {std::string(1, name)});
  db.Run("create table wide(" + columns + ")");
  db.Run("insert into wide(id, i) values (1, ?)", {std::string(8000, 'x')});
  ds.AddField<vcl::TStringField>("i");
  auto& length = ds.AddField<vcl::TIntegerField>("length", vcl::fkCalculated);
  ds.OnCalcFields = [&](vcl::TDataSet&) { length.SetAsInteger(std::ssize(Text("i")) + ds.GetRecNo()); };
  Browse("select * from wide");
  EXPECT_EQ(length.GetAsInteger(), 8001);
  EXPECT_EQ(Text("i"), std::string(8000, 'x'));
}

TEST_F(DatasetBrowse, BookmarksAndRecordNumbersNameRows) {
  Browse("select id, name as id, qty as ID from items order by 1");
  EXPECT_EQ(Text("id_1") + Text("id_2"), "ann10");
  const vcl::TBookmark first = ds.GetBookmark();
  ds.SetRecNo(3);
  const vcl::TBookmark last = ds.GetBookmark();
  EXPECT_EQ(Text("id"), "3");
  EXPECT_EQ(ds.CompareBookmarks(first, last), -1);
  EXPECT_EQ(ds.CompareBookmarks({}, last), 1);
  ds.GotoBookmark(first);
  EXPECT_EQ(ds.GetRecNo(), 1);

  db.Run("delete from items where id = 3");
  ds.Refresh();
  EXPECT_TRUE(ds.BookmarkValid(first));
  EXPECT_FALSE(ds.BookmarkValid(last));
  EXPECT_RAISES(ds.GotoBookmark(last), vcl::EDatabaseError, "Record not found");
  EXPECT_EQ(ds.GetRecordCount(), 2);
  session->SetWantRowCounts(false);
  EXPECT_EQ(ds.GetRecordCount(), -1);
}

TEST_F(DatasetBrowse, AnEstimatedCountStaysAheadOfTheRowsSoThatAWalkByRecordNumbersVisitsEachOnce) {
  db.Run(
      "with recursive n(i) as (select 4 union all select i + 1 from n where i < 1000) insert into items(id) "
      "select i from n");
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "updatable");
    readOnly ? Browse("select id from items order by id") : OpenToEdit("select id from items order by id");
    // The library has not read the whole result yet, and only estimates its size.
    ASSERT_LT(ds.GetRecordCount(), 600);
    ds.SetRecNo(600);
    EXPECT_EQ(Text("id"), "600");
    EXPECT_GT(ds.GetRecordCount(), 600);
    EXPECT_TRUE(ds.BookmarkValid(ds.GetBookmark()));

    std::vector<int> visited;
    int invalid = 0;
    for (int recNo = 1; recNo <= ds.GetRecordCount(); ++recNo) {
      ds.SetRecNo(recNo);
      visited.push_back(Field("id").GetAsInteger());
      invalid += !ds.BookmarkValid(ds.GetBookmark());
    }
    std::vector<int> ids(1000);
    std::ranges::generate(ids, [id = 0]() mutable { return ++id; });
    EXPECT_EQ(visited, ids);
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(ds.GetRecordCount(), 1000);
    ds.Close();
  }
}

TEST_F(DatasetBrowse, AWalkByRecordNumbersReachesTheRowThatTheQueryFailsOn) {
  for (const TAsaCursorType type : {actDefault, actNoScroll}) {
    SCOPED_TRACE(static_cast<int>(type));
    ds.SetCursorType(type);
    ds.GetSQL().SetText(
        "with recursive c(i) as (select 1 union all select i + 1 from c where i < 3000) select cast(case "
        "when i = "
        "2000 then abs(-9223372036854775807 - 1) else i end as integer) as i from c");
    ds.Open();
    int visited = 0;
    EXPECT_RAISES(
        for (int recNo = 1; recNo <= ds.GetRecordCount(); ++recNo) {
          ds.SetRecNo(recNo);
          ASSERT_EQ(Field("i").GetAsInteger(), recNo);
          ++visited;
        },
        EVeluneDatasetError, "overflow");
    EXPECT_EQ(visited, 1999);
    ds.Close();
  }
}

TEST_F(DatasetBrowse, ARecordNumberWithoutARowMovesNothing) {
  db.Run(
      "with recursive n(i) as (select 4 union all select i + 1 from n where i < 30) insert into items(id) "
      "select i from n");
  Browse("select id from items order by id");
  test::Grid grid(ds);
  std::string events;
  ds.BeforeScroll = [&](vcl::TDataSet&) {
    events += "before ";
    ds.Lookup("id", 3, "id");
  };
  ds.AfterScroll = [&](vcl::TDataSet&) { events += "after "; };
  ds.SetRecNo(10);
  EXPECT_EQ(std::exchange(events, {}), "before after ");
  const std::vector<std::string> shown = grid.Paint("id");
  for (const int recNo : {0, -5, 31, 130, INT_MIN, INT_MAX}) {
    ds.SetRecNo(recNo);
    EXPECT_EQ(ds.GetRecNo(), 10) << recNo;
    EXPECT_EQ(Text("id"), "10") << recNo;
    EXPECT_EQ(grid.Paint("id"), shown) << recNo;
    EXPECT_EQ(std::exchange(events, {}), "") << recNo;
  }
  ds.Next();
  EXPECT_EQ(Text("id"), "11");
  events.clear();
  for (const int recNo : {30, 1}) {
    ds.SetRecNo(recNo);
    EXPECT_EQ(Text("id"), std::to_string(recNo));
    EXPECT_EQ(std::exchange(events, {}), "before after ");
  }
}

TEST_F(DatasetBrowse, EveryCursorTypeIsReadFromStartToEnd) {
  ds.GetSQL().SetText(kItems);
  for (const TAsaCursorType type : {actFixedScroll, actInsensitive, actNoScroll, actUnique}) {
    ds.SetCursorType(type);
    ds.Open();
    ds.Refresh();
    EXPECT_EQ(Walk(ds, "note"), "first second ") << type;
    ds.Close();
  }
}

TEST_F(DatasetBrowse, OnlyAForwardOnlyDatasetReadsALargeResultWithoutATemporaryFolder) {
  constexpr int kRows = 60'000;
  const test::ScopedVariable missing("TMPDIR", test::PathOf("missing"));
  ds.GetSQL().SetText(
      "with recursive c(i) as (select 1 union all select i + 1 from c where i < 60000)"
      " select i, cast(printf('%0150d', i) as varchar(150)) as padding from c");
  ds.SetCursorType(actNoScroll);
  ds.Open();
  int read = 0;
  for (; !ds.GetEof(); ds.Next()) ASSERT_EQ(Field("i").GetAsInteger(), ++read);
  EXPECT_EQ(read, kRows);
  ds.Close();

  ds.SetCursorType(actDefault);
  ds.Open();
  EXPECT_RAISES(while (!ds.GetEof()) ds.Next(), EVeluneDatasetError, "temporary file");
}

TEST_F(DatasetBrowse, AGridScrollsOverBlocksOfRows) {
  constexpr int kCount = 63;
  db.Run(
      "with recursive n(i) as (select 4 union all select i + 1 from n where i < ?) insert into items(id) "
      "select i from n",
      {kCount});
  Browse("select id from items order by id");
  test::Grid grid(ds);
  std::mt19937 random(3);
  for (int step = 0, id = 1; step < 500; ++step) {
    const int target = static_cast<int>(random() % (kCount + 20)) - 10;
    const auto move = random() % 4;
    switch (move) {
      case 0: ds.SetRecNo(target); break;
      case 1: ds.FindNearest({target}); break;
      default: ds.MoveBy(target - id);
    }
    // A record number without a row moves nothing; the other moves stop at an end.
    if (move != 0 || (target >= 1 && target <= kCount)) id = std::clamp(target, 1, kCount);
    ds.Lookup("id", target / 2, "id");

    std::vector<std::string> expected(test::Grid::kRows);
    std::ranges::generate(expected,
                          [next = id - grid.GetActiveRecord()]() mutable { return std::to_string(next++); });
    ASSERT_EQ(grid.Paint("id"), expected) << "step " << step;
  }
}

TEST_F(DatasetBrowse, AFailedFetchIsNotTheEndAndAnOldErrorIsNotAFailure) {
  Browse();
  spy.Fail("dbpp_fetch_array");
  EXPECT_RAISES(ds.Next(), EVeluneDatasetError, spy.kMessage);
  EXPECT_FALSE(ds.GetEof());
  ds.Next();
  EXPECT_EQ(Text("id"), "2");
  spy.Fail("dbpp_fetch_array");
  EXPECT_RAISES(ds.FindLast(), EVeluneDatasetError, spy.kMessage);

  // Going back from before the first row needs no server, and so resets no error.
  Browse("select * from items where id = 0");
  test::Grid grid(ds);
  spy.Fail("dbpp_commit");
  session->Commit();
  EXPECT_FALSE(ds.FindPrior());
}

TEST_F(DatasetBrowse, TheFilterHidesRowsFromMovesAndSearches) {
  Browse();
  ds.SetOnFilterRecord([&](vcl::TDataSet&, bool& accept) { accept = Field("qty").GetAsInteger() != 10; });
  EXPECT_EQ(Walk(ds, "id"), "1 2 3");
  ds.SetFiltered(true);
  EXPECT_EQ(Text("id"), "2");
  EXPECT_EQ(Walk(ds, "id"), "2 3");
  EXPECT_EQ(ds.GetRecordCount(), -1);
  EXPECT_TRUE(ds.FindPrior());
  EXPECT_FALSE(ds.FindPrior());
  EXPECT_FALSE(ds.Locate("name", "ann"));
  EXPECT_EQ(Text("id"), "2");

  // A handler that moves the cursor doesn't derail the walk.
  ds.SetOnFilterRecord(
      [&](vcl::TDataSet&, bool& accept) { accept = Text("name") != ds.Lookup("id", 2, "name").ToString(); });
  EXPECT_EQ(Walk(ds, "id"), "1 3");

  std::string reported;
  const auto before = vcl::SetApplicationExceptionHandler(
      [&](vcl::TObject*, const std::exception& error) { reported = error.what(); });
  ds.SetOnFilterRecord([&](vcl::TDataSet&, bool& accept) { accept = Text("note") == "never"; });
  vcl::SetApplicationExceptionHandler(before);
  EXPECT_EQ(reported, "Cannot access field 'note' in a filter");
  EXPECT_EQ(Text("id"), "1");
}

}  // namespace
}  // namespace kestrune
