/// Changing rows and blobs, alone and beside another user.

#include <random>

#include "tests/asacomponents/DatasetFixture.h"

namespace kestrune {
namespace {

using test::kRowChanged;
using testing::ElementsAre;
using DatasetBlob = test::DatasetFixture;

class DatasetEdit : public test::DatasetFixture {
 protected:
  void EditSecond(std::string_view field, const vcl::Variant& value) {
    OpenToEdit();
    ds.Next();
    ds.Edit();
    Field(field).SetValue(value);
  }
};

TEST_F(DatasetEdit, AChangeByAnotherUserRefusesTheEditUnlessItIsRetried) {
  Browse();
  EXPECT_RAISES(ds.Edit(), vcl::EDatabaseError, "read-only dataset");
  OpenToEdit();
  db.Run("update items set name = 'anna' where id = 1");
  EXPECT_RAISES(ds.Edit(), vcl::EDatabaseError, kRowChanged);
  EXPECT_RAISES(ds.Edit(), vcl::EDatabaseError, kRowChanged);
  EXPECT_RAISES(Field("qty").SetAsInteger(11), vcl::EDatabaseError, "not in edit or insert mode");

  ds.OnEditError = [](vcl::TDataSet&, const vcl::EDatabaseError&, vcl::TDataAction& action) {
    action = vcl::daRetry;
  };
  ds.Edit();
  EXPECT_EQ(Text("name"), "ann");
  Field("qty").SetAsInteger(11);
  ds.Post();
  EXPECT_EQ(Stored("name || qty"), "anna11 bob20 cy30");
}

TEST_F(DatasetEdit, APostSendsOnlyWhatTheEditChangedWhereverTheCursorWent) {
  EditSecond("qty", 21);
  db.Run("update items set name = 'bobby', note = 'theirs' where id = 2");
  EXPECT_EQ(ds.Lookup("id", 2, "name"), vcl::Variant("bobby"));
  EXPECT_EQ(ds.Lookup("id", 3, "name"), vcl::Variant("cy"));
  EXPECT_EQ(Field("qty").GetOldValue(), vcl::Variant(20));
  EXPECT_EQ(Field("name").GetOldValue(), vcl::Variant("bob"));
  ds.Post();
  EXPECT_EQ(Stored("name || qty || note"), "ann10first bobby21theirs -");
  EXPECT_EQ(Text("name"), "bobby");
}

TEST_F(DatasetEdit, ARowThatHasGoneIsNeitherPostedNorDeleted) {
  EditSecond("qty", 21);
  db.Run("delete from items where id = 2");
  EXPECT_RAISES(ds.Post(), vcl::EDatabaseError, kRowChanged);
  EXPECT_RAISES(ds.Post(), vcl::EDatabaseError, kRowChanged);
  ds.Cancel();
  EXPECT_EQ(ds.GetRecordCount(), 2);

  ds.First();
  db.Run("delete from items where id = 1");
  EXPECT_RAISES(ds.Delete(), vcl::EDatabaseError, kRowChanged);
  EXPECT_EQ(Stored("qty"), "30");

  // The row can also go between the last look at it and the change.
  ds.Last();
  spy.Fail("dbpp_delete", 100);
  EXPECT_RAISES(ds.Delete(), vcl::EDatabaseError, kRowChanged);
  ds.Edit();
  Field("qty").Clear();
  spy.Fail("dbpp_update", 100);
  EXPECT_RAISES(ds.Post(), vcl::EDatabaseError, kRowChanged);
}

TEST_F(DatasetEdit, ARowThatHasGoneCanBeLeftForItsNeighbours) {
  OpenToEdit();
  db.Run("delete from items where id = 2");
  for (const int step : {1, -1}) {
    ds.MoveBy(step);
    EXPECT_RAISES(ds.Edit(), vcl::EDatabaseError, kRowChanged);
    ds.MoveBy(step);
    ds.Edit();
    EXPECT_EQ(Text("id"), step > 0 ? "3" : "1");
    ds.Cancel();
  }
}

TEST_F(DatasetEdit, AnEditThatLostItsRecordChangesNoRow) {
  EditSecond("qty", 21);
  ds.Lookup("id", 3, "id");
  ds.Resync();
  Field("qty").SetAsInteger(20);
  EXPECT_RAISES(ds.Post(), vcl::EDatabaseError, kRowChanged);
  EXPECT_EQ(Stored("qty"), "10 20 30");
}

TEST_F(DatasetEdit, AFailedMoveToTheRecordChangesNoOtherRow) {
  EditSecond("qty", 21);
  ds.Lookup("id", 3, "name");
  spy.Fail("dbpp_fetch(");
  EXPECT_RAISES(ds.Post(), EVeluneDatasetError, spy.kMessage);
  ds.Lookup("id", 1, "name");
  spy.Fail("dbpp_fetch(");
  EXPECT_RAISES(ds.Delete(), EVeluneDatasetError, spy.kMessage);
  EXPECT_EQ(Stored("qty"), "10 20 30");
  ds.Post();
  EXPECT_EQ(Stored("qty"), "10 21 30");
}

TEST_F(DatasetEdit, ARecordLeftOverFromBeforeADeleteCannotDeleteItsSuccessor) {
  OpenToEdit();
  spy.Fail("dbpp_fetch_array", spy.kError, 2);
  EXPECT_RAISES(ds.Delete(), EVeluneDatasetError, spy.kMessage);
  ASSERT_EQ(Text("id"), "1");
  EXPECT_RAISES(ds.Delete(), vcl::EDatabaseError, kRowChanged);
  EXPECT_EQ(Stored("id"), "2 3");
}

TEST_F(DatasetEdit, ADeleteWhoseCommitFailsLeavesTheRowToBeDeletedAgain) {
  db.CreateOrphanInsert();
  db.Run("insert into parents values (1), (2)");
  db.Run("insert into children values (1, 2)");
  OpenToEdit("select * from parents order by id");
  ds.Next();
  EXPECT_RAISES(ds.Delete(), EVeluneDatasetError, "FOREIGN KEY");
  db.Run("delete from children");
  ds.Delete();
  EXPECT_EQ(Walk(ds, "id"), "1");
  EXPECT_EQ(db.Value("select group_concat(id, ' ') from parents"), vcl::Variant("1"));
}

TEST_F(DatasetEdit, ARetriedPostChangesTheEditedRowAndKeepsItsBlob) {
  EditSecond("name", "ann");
  Field("note").SetAsString("mine");
  db.Run("insert into items values (0, 'zed', 0, 'other')");
  EXPECT_RAISES(ds.Post(), EVeluneDatasetError, "Error");
  EXPECT_EQ(Text("note"), "mine");
  Field("name").SetAsString("bo");
  spy.Fail("dbpp_commit");
  EXPECT_RAISES(ds.Post(), EVeluneDatasetError, spy.kMessage);
  ds.Post();
  EXPECT_EQ(Stored("name || note"), "zedother annfirst bomine -");
}

TEST_F(DatasetEdit, ARetriedInsertKeepsItsBlobAndWaitsForTheCommit) {
  session->SetAutoCommit(false);
  OpenToEdit();
  ds.OnPostError = [&](vcl::TDataSet&, const vcl::EDatabaseError&, vcl::TDataAction& action) {
    action = Text("name") == "ann" ? vcl::daRetry : vcl::daFail;
    Field("name").SetAsString("dee");
  };
  ds.AppendRecord({vcl::Null, "ann", 40, "fourth"});
  ds.First();
  ds.Delete();
  EXPECT_EQ(Walk(ds, "name"), "bob cy dee");
  EXPECT_EQ(Stored("name"), "ann bob cy");
  session->Commit();
  EXPECT_EQ(Stored("note"), "second - fourth");
}

TEST_F(DatasetEdit, AQueryThatCannotRunAgainClosesTheDatasetSoNothingIsPostedTwice) {
  OpenToEdit();
  ds.Append();
  EXPECT_EQ(ds.GetRecNo(), -1);
  Field("qty").SetAsInteger(40);
  spy.Fail("dbpp_open");
  EXPECT_RAISES(ds.Post(), EVeluneDatasetError, spy.kMessage);
  EXPECT_FALSE(ds.GetActive());
  ds.Open();
  EXPECT_EQ(Walk(ds, "qty"), "10 20 30 40");
}

TEST_F(DatasetEdit, ACancelThatCannotGoBackToTheRowsShowsNoUnsavedValue) {
  // The row can't be read again: the record shows what the edit found.
  EditSecond("qty", 21);
  db.Run("alter table items rename to gone");
  EXPECT_RAISES(ds.Post(), EVeluneDatasetError, "no such table");
  EXPECT_RAISES(ds.Cancel(), EVeluneDatasetError, "no such table");
  ASSERT_TRUE(ds.GetActive());
  EXPECT_EQ(ds.GetState(), vcl::dsBrowse);
  EXPECT_EQ(Text("qty"), "20");

  // A new record leaves the window.
  db.Run("alter table gone rename to items");
  ds.Close();
  OpenToEdit();
  test::Grid grid(ds);
  ds.Next();
  ds.Insert();
  Field("qty").SetAsInteger(77);
  db.Run("alter table items rename to gone");
  EXPECT_RAISES(ds.Post(), EVeluneDatasetError, "no such table");
  EXPECT_RAISES(ds.Cancel(), EVeluneDatasetError, "no such table");
  ASSERT_TRUE(ds.GetActive());
  EXPECT_THAT(grid.Paint("qty"), ElementsAre("10", "20", "30"));
  EXPECT_EQ(Text("qty"), "20");

  // The query can't run again: the dataset closes.
  db.Run("alter table gone rename to items");
  ds.Close();
  EditSecond("qty", 21);
  spy.Fail("dbpp_update");
  EXPECT_RAISES(ds.Post(), EVeluneDatasetError, spy.kMessage);
  spy.Fail("dbpp_open");
  EXPECT_RAISES(ds.Cancel(), EVeluneDatasetError, spy.kMessage);
  EXPECT_FALSE(ds.GetActive());
  EXPECT_EQ(Stored("qty"), "10 20 30");
}

TEST_F(DatasetEdit, ACancelledInsertThatLeavesNoRecordToShowClosesTheDataset) {
  for (const bool post : {false, true}) {
    SCOPED_TRACE(post ? "after a failed post" : "without a post");
    db.Run("create table kept as select * from items");
    OpenToEdit();
    ds.Next();
    ds.Insert();
    Field("id").SetAsInteger(9);
    db.Run("drop table items");
    if (post) {
      EXPECT_RAISES(ds.Post(), EVeluneDatasetError, "no such table");
    }
    EXPECT_RAISES(ds.Cancel(), EVeluneDatasetError, "no such table");
    // An open dataset with no record would say that there are no rows.
    EXPECT_FALSE(ds.GetActive());
    db.Run("alter table kept rename to items");
    ds.Open();
    EXPECT_EQ(Walk(ds, "id"), "1 2 3");
    ds.Close();
  }
}

TEST_F(DatasetEdit, SyncInsertsEndsOnTheNewRowWhereverItSorts) {
  db.Run("create table keyless as select name, qty from items");
  OpenToEdit("select * from items order by name");
  ds.AppendRecord({vcl::Null, "al"});
  EXPECT_EQ(Text("name"), "cy");

  for (const char* table : {"items", "keyless"}) {
    ds.Close();
    ds.SetSyncInserts(true);
    OpenToEdit(vcl::Format("select * from %s order by name", {table}));
    ds.Append();
    Field("name").SetAsString("ben");
    ds.Post();
    EXPECT_EQ(Text("name"), "ben") << table;
  }
}

TEST_F(DatasetEdit, AnEightBitFieldRefusesTextThatItCannotHold) {
  OpenToEdit();
  ds.Edit();
  for (const char* name : {"name", "note"})
    EXPECT_RAISES(Field(name).SetAsString("Ω"), vcl::EDatabaseError, name);
  EXPECT_FALSE(ds.GetModified());
}

TEST_F(DatasetEdit, AnUnsignedIntegerOutsideItsRangeIsNotPosted) {
  db.Run("create table t(u unsigned int)");
  db.Run("insert into t values (7)");
  OpenToEdit("select * from t");
  for (const std::int64_t value : {-1LL, 4'294'967'296LL}) {
    ds.Edit();
    Field("u").SetAsLargeInt(value);
    EXPECT_RAISES(ds.Post(), EVeluneDatasetError, "to unsigned int");
    ds.Cancel();
  }
  EXPECT_EQ(db.Value("select group_concat(u) from t"), vcl::Variant("7"));
}

TEST_F(DatasetEdit, ADateTimeOutOfRangeRaisesAndOldValuesAreNeverNull) {
  db.Run("create table t(at timestamp, n integer)");
  db.Run("insert into t values ('2011-03-15 18:30:00', null)");
  OpenToEdit("select * from t");
  ds.Edit();
  for (const double msecs : {-1.0, 1e18, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_RAISES(Field("at").SetData(std::as_bytes(std::span(&msecs, 1))), vcl::EDatabaseError,
                  "Invalid value for field 'at'");
  EXPECT_EQ(Text("at"), "2011-03-15 18:30:00");
  EXPECT_FALSE(ds.GetModified());
  EXPECT_EQ(Field("n").GetOldValue(), vcl::Variant(0));
}

TEST_F(DatasetEdit, BytesKeepTheirLengthInTheFieldTheSearchAndTheOldValue) {
  const vcl::TBytes two = {std::byte{1}, std::byte{2}};
  const vcl::TBytes three = {std::byte{1}, std::byte{2}, std::byte{0}};
  const auto stored = [&] {
    return db.Value("select group_concat(hex(v), ' ') from (select v from t order by id)").ToString();
  };
  db.Run("create table t(id integer primary key, v varbinary(8))");
  db.Run("insert into t values (1, x'0102'), (2, x'010200')");
  OpenToEdit("select * from t order by id");
  ASSERT_TRUE(dynamic_cast<vcl::TVarBytesField*>(&Field("v")));
  EXPECT_TRUE(ds.Locate("v", three, {}));
  EXPECT_EQ(Field("id").GetAsInteger(), 2);
  EXPECT_TRUE(ds.Locate("v", two, {}));
  EXPECT_EQ(Field("id").GetAsInteger(), 1);

  ds.Edit();
  Field("v").SetValue(vcl::TBytes{std::byte{7}});
  EXPECT_EQ(Field("v").GetOldValue(), vcl::Variant(two));
  ds.Post();
  EXPECT_EQ(stored(), "07 010200");

  // A form written before holds a field of fixed bytes for such a column. It keeps the old behaviour.
  ds.Close();
  auto& fixed = ds.AddField<vcl::TBytesField>("v");
  OpenToEdit("select * from t order by id");
  EXPECT_EQ(fixed.GetValue(), vcl::Variant(vcl::TBytes{std::byte{7}, {}, {}, {}, {}, {}, {}, {}}));
  ds.Edit();
  fixed.SetValue(two);
  ds.Post();
  EXPECT_EQ(stored(), "0102000000000000 010200");
}

TEST_F(DatasetEdit, ATextWithAZeroCharacterIsRefusedAndTheRecordKeepsItsValue) {
  db.Run("create table t(id integer primary key, s varchar(10), w nvarchar(10))");
  db.Run("insert into t values (1, 'old', 'old')");
  OpenToEdit("select * from t");
  ds.Edit();
  const std::string text("ab\0cd", 5);
  EXPECT_RAISES(Field("s").SetAsString(text), vcl::EDatabaseError,
                "Field 's' must not contain a zero character");
  EXPECT_RAISES(Field("w").SetValue(vcl::Variant(text)), vcl::EDatabaseError,
                "Field 'w' must not contain a zero character");
  EXPECT_FALSE(ds.GetModified());
  Field("w").SetAsString("λ");
  ds.Post();
  EXPECT_EQ(db.Value("select s || '/' || w from t"), vcl::Variant("old/λ"));
  // A key is no value: it finds no row.
  EXPECT_FALSE(ds.Locate("s", vcl::Variant(std::string("old\0", 4) + "x")));
}

TEST_F(DatasetEdit, RandomWorkSeenThroughAGridAgreesWithAVector) {
  struct TRow {
    int id;
    std::string note;
  };
  std::vector<TRow> rows;
  db.Run("delete from items");
  session->SetAutoCommit(false);
  ds.SetSyncInserts(true);
  OpenToEdit();
  test::Grid grid(ds);

  std::mt19937 random(5);
  const auto below = [&](std::size_t limit) { return static_cast<int>(random() % limit); };
  int current = 0;
  for (int step = 0; step < 1500; ++step) {
    const std::string note = "note " + std::to_string(step);
    const int action = rows.empty() ? 0 : below(12);
    SCOPED_TRACE(vcl::Format("step %d, action %d", {step, action}));
    const int id = below(60);
    const auto place = std::ranges::lower_bound(rows, id, {}, &TRow::id);
    const bool exists = place != rows.end() && place->id == id;

    if (action <= 2) {
      below(2) ? ds.Insert() : ds.Append();
      Field("id").SetAsInteger(id);
      Field("note").SetAsString(note);
      grid.Paint("note");
      if (exists) {
        EXPECT_THROW(ds.Post(), EVeluneDatasetError);
        ds.Cancel();
        ds.SetRecNo(current + 1);
      } else {
        ds.Post();
        const auto inserted = rows.insert(place, {id, note});
        current = inserted - rows.begin();
      }
    } else if (action <= 4) {
      ds.Edit();
      Field("note").SetAsString(note);
      grid.Paint("note");
      if (below(4) == 0) {
        ds.Cancel();
      } else {
        ds.Post();
        rows[current].note = note;
      }
    } else if (action == 5) {
      ds.Delete();
      rows.erase(rows.begin() + current);
    } else if (action == 6) {
      EXPECT_EQ(ds.Locate("id", id), exists);
      if (exists) current = place - rows.begin();
    } else if (action == 7) {
      current = below(2) ? 0 : std::ssize(rows);
      current == 0 ? ds.First() : ds.Last();
    } else if (action == 8) {
      ds.Refresh();
    } else {
      const int distance = below(51) - 25;
      ds.MoveBy(distance);
      current += distance;
    }

    current = std::max(std::min<int>(current, std::ssize(rows) - 1), 0);
    ASSERT_EQ(ds.GetRecordCount(), std::ssize(rows));
    ASSERT_EQ(ds.GetRecNo(), rows.empty() ? -1 : current + 1);
    const std::vector<std::string> ids = grid.Paint("id");
    const std::vector<std::string> notes = grid.Paint("note");
    ASSERT_EQ(ids.size(), std::min<std::size_t>(rows.size(), test::Grid::kRows));
    for (int row = 0; row < std::ssize(ids); ++row) {
      const TRow& expected = rows.at(current - grid.GetActiveRecord() + row);
      ASSERT_EQ(ids[row], std::to_string(expected.id));
      ASSERT_EQ(notes[row], expected.note);
    }
  }
  EXPECT_GT(rows.size(), test::Grid::kRows);
}

TEST_F(DatasetBlob, AWrittenBlobOutlastsEveryMoveOfTheCursor) {
  OpenToEdit();
  ds.Next();
  ds.Edit();
  Field("note").SetAsString("mine");
  test::Grid grid(ds);
  EXPECT_THAT(grid.Paint("note"), ElementsAre("first", "mine", ""));
  EXPECT_EQ(ds.Lookup("id", 1, "note"), vcl::Variant("first"));
  EXPECT_EQ(Field("note").GetOldValue(), vcl::Variant("second"));
  ds.Post();
  EXPECT_EQ(Stored("note"), "first mine -");

  ds.Edit();
  Field("note").SetAsString("dropped");
  ds.Cancel();
  ds.Edit();
  Field("qty").SetAsInteger(21);
  ds.Prior();
  ds.Edit();
  Field("note").Clear();
  ds.Post();
  EXPECT_EQ(Stored("note"), "- mine -");
}

TEST_F(DatasetBlob, AReadWriteStreamReplacesOnlyItsBytesAndOnlyDuringTheEdit) {
  OpenToEdit();
  EXPECT_RAISES(ds.CreateBlobStream(Field("note"), vcl::bmWrite), vcl::EDatabaseError, "not in edit");
  int changes = 0;
  Field("note").OnChange = [&](vcl::TField&) { ++changes; };
  const auto write = [](vcl::TStream& stream, int position, std::string_view text) {
    stream.SetPosition(position);
    stream.WriteBuffer(vcl::BytesOf(text));
  };

  ds.Edit();
  ds.CreateBlobStream(Field("note"), vcl::bmReadWrite)->ReadAll();
  EXPECT_FALSE(ds.GetModified());
  write(*ds.CreateBlobStream(Field("note"), vcl::bmReadWrite), 1, "ro");
  EXPECT_EQ(changes, 1);
  ds.Next();

  ds.Edit();
  const auto stream = ds.CreateBlobStream(Field("note"), vcl::bmReadWrite);
  write(*stream, 6, "s");
  ds.Next();
  EXPECT_EQ(Stored("note"), "frost seconds -");
  ds.Edit();
  EXPECT_RAISES(write(*stream, 0, "x"), vcl::EDatabaseError, "not in edit");
  Field("note").SetReadOnly(true);
  EXPECT_RAISES(Field("note").Clear(), vcl::EDatabaseError, "cannot be modified");
  ds.Close();
  EXPECT_EQ(vcl::Utf8Of(stream->ReadAll()), "seconds");
}

TEST_F(DatasetBlob, ALargeBlobInSmallPiecesIsLoadedOnce) {
  constexpr std::size_t kPiece = 4096;
  constexpr std::size_t kPieces = 512;
  constexpr std::size_t kClientPiece = 32765;
  const auto pieceAt = [](std::size_t index) { return vcl::TBytes(kPiece, static_cast<std::byte>(index)); };
  db.Run("create table t(data long binary)");
  OpenToEdit("select * from t");
  ds.Append();
  auto stream = ds.CreateBlobStream(Field("data"), vcl::bmWrite);
  for (std::size_t i = 0; i < kPieces; ++i) stream->WriteBuffer(pieceAt(i));
  ds.Post();

  spy.Clear();
  stream = ds.CreateBlobStream(Field("data"), vcl::bmRead);
  vcl::TBytes piece(kPiece);
  for (std::size_t i = 0; stream->GetPosition() < stream->GetSize(); ++i) {
    stream->ReadBuffer(piece);
    ASSERT_EQ(piece, pieceAt(i));
  }
  EXPECT_EQ(Field("data").GetAsBytes().size(), kPiece * kPieces);
  EXPECT_EQ(spy.Calls("dbpp_get_data").size(), kPiece * kPieces / kClientPiece + 1);
}

TEST_F(DatasetBlob, OnlyTheCacheSparesASecondLoad) {
  Browse();
  for (const bool cache : {true, false}) {
    ds.SetCacheBlobs(cache);
    ds.First();
    spy.Clear();
    EXPECT_EQ(Text("note"), "first");
    ds.Lookup("id", 3, "id");
    EXPECT_EQ(Text("note"), "first");
    EXPECT_EQ(spy.Calls("dbpp_get_data").size(), cache ? 1 : 2);
  }
}

TEST_F(DatasetBlob, ABlobThatCannotBeLoadedRaises) {
  OpenToEdit();
  for (const int code : {spy.kError, 100}) {
    spy.Fail("dbpp_get_data", code);
    EXPECT_RAISES(Text("note"), EVeluneDatasetError, spy.kMessage);
  }
  EXPECT_EQ(Text("note"), "first");

  test::Grid grid(ds);
  db.Run("delete from items where id = 2");
  EXPECT_RAISES(grid.Paint("note"), EVeluneDatasetError, "Record not found");
}

TEST_F(DatasetBlob, TextsAndMemosAreTranslatedForAnOemSession) {
  session->SetOEMConvert(true);
  OpenToEdit();
  ds.AppendRecord({4, "É", 0, "É"});
  EXPECT_EQ(Text("name") + Text("note"), "ÉÉ");
  // The other user has no such setting, and reads the OEM byte 0x90 as it is.
  EXPECT_EQ(db.Value("select name || note from items where id = 4"), vcl::Variant("\u0090\u0090"));
  ds.First();
  EXPECT_TRUE(ds.Locate("name", "é", {vcl::loCaseInsensitive}));
}

}  // namespace
}  // namespace kestrune
