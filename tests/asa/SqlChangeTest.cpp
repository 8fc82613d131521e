/// Positioned changes, blob streams, and the server variables that carry blobs.

#include <functional>

#include "platform/windows/Unicode.h"
#include "tests/asa/SqlFixture.h"

namespace kestrune {
namespace {

using test::ClientSpy;
using test::Pattern;
using testing::ElementsAre;
using testing::IsEmpty;
using vcl::Null;
using vcl::Variant;

constexpr char kNotes[] = "select * from notes order by id";

template <class Char>
vcl::TBytes Bytes(std::basic_string_view<Char> text) {
  const vcl::ByteView bytes = vcl::BytesOf(text);
  return vcl::TBytes(bytes.begin(), bytes.end());
}
vcl::TBytes Bytes(const char* text) { return Bytes(std::string_view(text)); }
vcl::TBytes Bytes(const char16_t* text) { return Bytes(std::u16string_view(text)); }

class SqlChange : public test::SqlFixture {
 protected:
  SqlChange() {
    db.Run(
        "create table notes(id integer primary key default autoincrement, title varchar(10) default 'none', "
        "body long varchar, wide long nvarchar, data long binary)");
    db.Run("insert into notes values (1, 'one', 'first', ?, ?)", {"λόγ", Pattern(100'000)});
    db.Run("insert into notes(id, title) values (2, 'two'), (3, 'three')");
    EXPECT_TRUE(sql.OpenWrite(kNotes));
    spy.Clear();
  }

  Variant Titles() { return db.Value("select group_concat(title, ' ') from notes"); }
};

TEST_F(SqlChange, ModifySendsOnlyTheChangedColumns) {
  EXPECT_TRUE(sql.Modify());
  EXPECT_THAT(spy.Calls(), IsEmpty());

  db.Run("update notes set body = 'theirs' where id = 1");
  sql.SetFieldValue("title", "mine");
  sql.SetFieldValue("data", Null);
  ASSERT_TRUE(sql.Modify());
  EXPECT_THAT(spy.Names(), ElementsAre("dbpp_update", "dbpp_commit"));
  EXPECT_FALSE(sql.IsDirty());
  EXPECT_EQ(db.Value("select title || ' ' || body from notes where id = 1 and data is null"),
            Variant("mine theirs"));
}

/// However the transaction ends in a rollback, the row shows what it holds again, and the same change made
/// again is sent and stored.
TEST_F(SqlChange, AChangeThatARollbackTookBackIsShownSoAndCanBeMadeAgain) {
  session->SetCommitOnDisconnect(false);
  const std::string orphan = db.CreateOrphanInsert();
  TAsaSQL other;
  other.SetSession(session.get());
  const struct {
    std::string name;
    std::function<void()> start, end;
  } cases[] = {
      {"rollback", [&] { session->StartTransaction(); }, [&] { session->Rollback(); }},
      {"failed commit", [&] { session->StartTransaction(); },
       [&] {
         ASSERT_TRUE(other.OpenRead(orphan));
         session->Commit();
         EXPECT_LT(session->GetLastErrorCode(), 0);
         session->Rollback();
       }},
      {"no autocommit", [&] { session->SetAutoCommit(false); }, [&] { session->Rollback(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.start();
    sql.SetFieldValue("title", "mine");
    sql.SetFieldValue("body", "changed");
    ASSERT_TRUE(sql.Modify());
    c.end();
    EXPECT_THAT((std::vector{Field("title"), Field("body")}), ElementsAre("one", "first"));
    EXPECT_FALSE(sql.IsDirty());

    if (session->GetAutoCommit()) session->StartTransaction();
    sql.SetFieldValue("title", "mine");
    sql.SetFieldValue("body", "changed");
    ASSERT_TRUE(sql.Modify());
    session->Commit();
    EXPECT_EQ(db.Value("select title || ' ' || body from notes where id = 1"), Variant("mine changed"));
    db.Run("update notes set title = 'one', body = 'first' where id = 1");
    session->SetAutoCommit(true);
    ASSERT_TRUE(sql.Curr());
  }
}

TEST_F(SqlChange, AnAppendedRowIsCurrentUntilTheCursorMovesOnFromWhereItStood) {
  ASSERT_TRUE(sql.Next());
  sql.Clear();
  sql.SetFieldValue("body", "new");
  ASSERT_TRUE(sql.Append());
  EXPECT_THAT((std::vector{Field("id"), Field("title"), Field("body")}), ElementsAre(4, "none", "new"));
  sql.SetFieldValue("title", "four");
  spy.Clear();
  ASSERT_TRUE(sql.Lock() && sql.Modify());
  EXPECT_THAT(spy.Names(), ElementsAre("dbpp_fetch", "dbpp_update", "dbpp_commit"));

  ASSERT_TRUE(sql.Curr());
  EXPECT_EQ(std::pair(sql.GetRowPos(), Field("id")), std::pair(1, Variant(2)));
  ASSERT_TRUE(sql.Delete());
  ASSERT_TRUE(sql.Next());
  EXPECT_EQ(std::pair(sql.GetRowPos(), Field("id")), std::pair(2, Variant(3)));
  ASSERT_TRUE(sql.First());
  ASSERT_TRUE(sql.MoveTo(2) && sql.Curr());
  EXPECT_EQ(Field("id"), Variant(3));
  EXPECT_EQ(Titles(), Variant("one three four"));
}

TEST_F(SqlChange, AChangeToARowThatHasGoneAnswersFalseWithoutRaising) {
  sql.SetWantExceptions(true);
  db.Run("delete from notes where id = 1");
  sql.SetFieldValue("title", "late");
  for (const auto operation : {&TAsaSQL::Modify, &TAsaSQL::Delete, &TAsaSQL::Curr}) {
    EXPECT_FALSE((sql.*operation)());
    EXPECT_EQ(sql.GetLastErrorCode(), esql::Code::NoRow);
  }
  ASSERT_TRUE(sql.Next());
  EXPECT_EQ(std::pair(sql.GetRowPos(), Field("id")), std::pair(1, Variant(2)));
}

TEST_F(SqlChange, AChangeAfterAFailedMoveGoesToTheRowAtRowPos) {
  spy.Hooks.dbpp_fetch = [&](esql::Tsqlca* sqlca, auto... args) {
    spy.Real.dbpp_fetch(sqlca, args...);
    sqlca->sqlcode = ClientSpy::kError;
  };
  EXPECT_FALSE(sql.MoveTo(2));
  spy.Hooks.dbpp_fetch = nullptr;
  EXPECT_EQ(sql.GetRowPos(), 0);
  ASSERT_TRUE(sql.Delete());
  EXPECT_EQ(Titles(), Variant("two three"));
}

TEST_F(SqlChange, AChangeAfterAnInsertThatWasRolledBackHitsNoOtherRow) {
  sql.Clear();
  spy.Fail("dbpp_commit");
  EXPECT_FALSE(sql.Append());
  EXPECT_FALSE(sql.Delete());
  EXPECT_EQ(Titles(), Variant("one two three"));
}

TEST_F(SqlChange, AFailedAppendKeepsTheRowAndACopyTakesUnreadBlobsAlong) {
  sql.SetFieldValue("body", "written");
  EXPECT_FALSE(sql.Append()) << "the key is taken";
  EXPECT_LT(sql.GetLastErrorCode(), 0);
  sql.SetFieldValue("id", 9);
  spy.Fail("dbpp_commit");
  EXPECT_FALSE(sql.Append());
  EXPECT_THAT((std::vector{Field("id"), Field("title"), Field("body")}), ElementsAre(9, "one", "written"));

  ASSERT_TRUE(sql.Append());
  EXPECT_EQ(db.Value("select body from notes where id = 9"), Variant("written"));
  EXPECT_EQ(db.Value("select wide from notes where id = 9"), Variant("λόγ"));
  EXPECT_TRUE(db.Value("select data from notes where id = 9") == Variant(Pattern(100'000)));
}

TEST_F(SqlChange, ABlobIsLoadedOnceInPiecesAndItsSizeKeepsThePosition) {
  const auto blob = sql.GetBlobManager().BlobByName("data");
  vcl::TBytes read;
  while (blob->GetPosition() < blob->GetSize() && read.size() <= 100'000) {
    vcl::TBytes piece(4096);
    read.insert(read.end(), piece.begin(), piece.begin() + blob->Read(piece));
  }
  EXPECT_TRUE(read == Pattern(100'000));
  const auto from = [](const char* offset) {
    return testing::EndsWith(vcl::Format(", 5, %s, sqlda, 0)", {offset}));
  };
  EXPECT_THAT(spy.Calls(), ElementsAre(from("0"), from("32765"), from("65530"), from("98295")));

  EXPECT_EQ(win::FromUtf16(sql.GetBlobManager().BlobByName("wide")->ReadAll()), "λόγ");
}

TEST_F(SqlChange, ABlobThatFailsToLoadIsAnError) {
  spy.Fail("dbpp_get_data", ClientSpy::kError, 2);
  EXPECT_EQ(sql.GetFieldValue("data"), Variant(Null));
  EXPECT_EQ(sql.GetLastErrorCode(), ClientSpy::kError);

  sql.SetFieldValue("id", 9);
  spy.Fail("dbpp_get_data");
  EXPECT_FALSE(sql.Append());
  EXPECT_THAT(spy.Calls("dbpp_put_into"), IsEmpty());

  sql.SetWantExceptions(true);
  spy.Fail("dbpp_get_data");
  EXPECT_RAISES(sql.GetFieldValue("data"), EAsaException, ClientSpy::kMessage);
  EXPECT_TRUE(sql.GetFieldValue("data") == Variant(Pattern(100'000)));
  EXPECT_EQ(sql.GetLastErrorCode(), ClientSpy::kError) << "a load that succeeds leaves the last error";
}

TEST_F(SqlChange, ABlobThatFailsToLoadIsNotCopiedAsAnEmptyOne) {
  const auto source = sql.GetBlobManager().BlobByName("data");
  spy.Fail("dbpp_get_data");
  EXPECT_FALSE(sql.StreamToBlob("body", source.get()));
  EXPECT_FALSE(sql.IsDirty());

  spy.Fail("dbpp_get_data", esql::Code::ConnectionTerminated);
  EXPECT_FALSE(sql.StreamToBlob("body", source.get()));
  EXPECT_EQ(sql.GetLastErrorCode(), esql::Code::ConnectionTerminated);
}

TEST_F(SqlChange, AWrittenBlobReadsAsWrittenAndAnEmptyOneIsAChange) {
  sql.Unprepare();
  sql.SetBlobSize(50);
  ASSERT_TRUE(sql.OpenWrite(kNotes));
  EXPECT_EQ(Field("body"), Variant("first"));
  EXPECT_THAT(spy.Calls("dbpp_get_data"), IsEmpty());

  vcl::TMemoryStream empty;
  sql.StreamToBlob("data", &empty);
  sql.SetFieldValue("body", "");
  sql.SetFieldValue("wide", win::ToAnsi("café"));
  EXPECT_EQ(sql.GetOldValue("body"), Variant("first"));
  const auto written = ElementsAre("", "café", Pattern(0));
  EXPECT_THAT((std::vector{Field("body"), Field("wide"), Field("data")}), written);
  ASSERT_TRUE(sql.Modify());
  ASSERT_TRUE(sql.OpenRead(kNotes));
  EXPECT_THAT((std::vector{Field("body"), Field("wide"), Field("data")}), written);
}

TEST_F(SqlChange, TheOldValueOfAWrittenBlobIsTheOneTheRowHeld) {
  const std::string body = test::Repeated("old ", 10);
  db.Run("update notes set body = ? where id = 1", {body});
  const auto old = ElementsAre(body, "λόγ", Pattern(100'000));
  for (const int blobSize : {0, 20}) {
    SCOPED_TRACE(blobSize);
    sql.Unprepare();
    sql.SetBlobSize(blobSize);
    ASSERT_TRUE(sql.OpenWrite(kNotes));
    // One stream is changed after it was read, the others without.
    const auto wide = sql.GetBlobManager().BlobByName("wide");
    ASSERT_EQ(Field("wide"), Variant("λόγ"));
    wide->Seek(0, vcl::soEnd);
    wide->Write(Bytes(u"!"));
    sql.SetFieldValue("body", "new");
    sql.SetFieldValue("data", Pattern(3));
    EXPECT_THAT((std::vector{sql.GetOldValue("body"), sql.GetOldValue("wide"), sql.GetOldValue("data")}),
                old);
    EXPECT_THAT((std::vector{Field("body"), Field("wide"), Field("data")}),
                ElementsAre("new", "λόγ!", Pattern(3)));

    spy.Fail("dbpp_get_data");
    EXPECT_EQ(sql.GetOldValue("data"), Null) << "where the old value can't be had";
    ASSERT_TRUE(sql.Modify());
    EXPECT_THAT((std::vector{sql.GetOldValue("body"), sql.GetOldValue("wide"), sql.GetOldValue("data")}),
                ElementsAre("new", "λόγ!", Pattern(3)));
    db.Run("update notes set body = ?, wide = ?, data = ? where id = 1", {body, "λόγ", Pattern(100'000)});
  }
}

TEST_F(SqlChange, AWriteIntoAStoredBlobKeepsItsOtherBytes) {
  db.Run("update notes set body = '0123456789', wide = ?, data = ? where id = 1",
         {"λόγος", Bytes("0123456789")});
  const struct {
    const char* Column;
    int Position;
    vcl::TBytes Written;
    Variant Stored;
  } cases[] = {
      {"body", 5, Bytes("XY"), "01234XY789"},
      {"data", 8, Bytes("XYZ"), Bytes("01234567XYZ")},
      {"wide", 4, Bytes(u"x"), "λόxος"},
      {"body", 0, Bytes("X"), "X"},
  };
  for (const auto& [column, position, written, stored] : cases) {
    SCOPED_TRACE(column);
    ASSERT_TRUE(sql.OpenWrite(kNotes));
    const auto blob = sql.GetBlobManager().BlobByName(column);
    blob->Seek(position, vcl::soBeginning);
    EXPECT_EQ(blob->Write(written), written.size());
    ASSERT_TRUE(sql.Modify());
    ASSERT_TRUE(sql.OpenRead(kNotes));
    EXPECT_EQ(Field(column), stored);
  }

  ASSERT_TRUE(sql.OpenWrite(kNotes));
  const auto body = sql.GetBlobManager().BlobByName("body");
  spy.Fail("dbpp_get_data");
  body->Seek(1, vcl::soBeginning);
  EXPECT_EQ(body->Write(vcl::BytesOf(std::string_view("Z"))), 0U) << "a value that can't be loaded stays";
  EXPECT_FALSE(sql.IsDirty());
}

TEST_F(SqlChange, AWideMemoWithHalfACharacterIsRefused) {
  const auto wide = sql.GetBlobManager().BlobByName("wide");
  const vcl::TBytes text = Bytes(u"ab");
  wide->Truncate();
  wide->Write(vcl::ByteView(text).first(3));
  EXPECT_EQ(wide->GetSize(), 3);
  const std::string refused = "Field \"wide\" takes UTF-16 text, and its value ends in half a code unit";
  EXPECT_RAISES(sql.GetFieldValue("wide"), EVeluneException, refused);
  spy.Clear();
  EXPECT_RAISES(sql.Modify(), EVeluneException, refused);
  EXPECT_RAISES(sql.Append(), EVeluneException, refused);
  EXPECT_THAT(spy.Names(), testing::Each(testing::Eq("dbpp_get_data"))) << "nothing was sent";
  EXPECT_EQ(db.Value("select wide from notes where id = 1"), Variant("λόγ"));

  wide->Write(vcl::ByteView(text).subspan(3));
  ASSERT_TRUE(sql.Modify());
  EXPECT_EQ(db.Value("select wide from notes where id = 1"), Variant("ab"));
}

TEST_F(SqlChange, ATextWithAZeroCharacterIsRefusedWhereTheRowWouldCutIt) {
  db.Run("create table t(id integer primary key, s varchar(10), w nvarchar(10), m long varchar)");
  db.Run("insert into t values (1, 'old', ?, 'old')", {"ολδ"});
  ASSERT_TRUE(sql.OpenWrite("select * from t"));
  for (const char* column : {"s", "w"}) {
    for (const std::string& text : {std::string("ab\0cd", 5), std::string("\xC3\xA9\0", 3)}) {
      const std::string refused = std::string(column) + " must not contain a zero character";
      EXPECT_RAISES(sql.SetFieldValue(column, Variant(text)), EVeluneException, refused);
    }
  }
  EXPECT_FALSE(sql.IsDirty());
  // A long text holds all of its characters.
  sql.SetFieldValue("m", Variant(std::string("ab\0cd", 5)));
  ASSERT_TRUE(sql.Modify());
  EXPECT_EQ(db.Value("select s || '/' || w || '/' || hex(m) from t"), Variant("old/ολδ/6162006364"));
}

TEST_F(SqlChange, ABlobParameterTravelsThroughAVariableInPieces) {
  ASSERT_TRUE(sql.Execute("update notes set title = ?, data = ? where id = 2", {"big", Pattern(70'000)}));
  EXPECT_THAT(Immediates(), ElementsAre("create variable blobparam2 long binary", "set blobparam2=''",
                                        "drop variable blobparam2"));
  EXPECT_THAT(spy.Calls("dbpp_prepare"),
              testing::Contains(testing::HasSubstr(", set blobparam2=blobparam2 || :blob_host, ")).Times(3));

  for (int open = 0; open < 2; ++open) {
    ASSERT_TRUE(sql.OpenRead("select id from notes where data = ?", {Pattern(70'000)}));
    EXPECT_EQ(Field(0), Variant(2));
  }
}

TEST_F(SqlChange, AVariableThatCannotBeMadeFailsTheOperationAndTheOthersAreDropped) {
  const std::string text = test::Repeated("x", 9000);
  const std::tuple<const char*, int, std::size_t> failures[] = {
      {"dbpp_execute_imm(create", 2, 1}, {"dbpp_execute_imm(set", 2, 2}, {"dbpp_execute_into", 2, 2}};
  const std::function<bool()> operations[] = {
      [&] {
        return sql.Execute("update notes set body = ?, wide = ?", {text, text});
      },
      [&] { return sql.Modify(); }, [&] { return sql.Append(); }};
  sql.SetFieldValue("id", 9);
  sql.SetFieldValue("body", text);
  sql.SetFieldValue("wide", text);

  for (const auto& operation : operations) {
    for (const auto& [call, nth, created] : failures) {
      SCOPED_TRACE(vcl::Format("operation %d, %s", {&operation - operations, call}));
      spy.Clear();
      spy.Fail(call, ClientSpy::kError, nth);
      EXPECT_FALSE(operation());
      EXPECT_EQ(sql.GetLastErrorCode(), ClientSpy::kError);
      EXPECT_EQ(spy.Calls("dbpp_execute_imm(drop").size(), created);
    }
  }
  EXPECT_EQ(db.Value("select group_concat(id || coalesce(body, ''), ' ') from notes"), Variant("1first 2 3"));
}

TEST_F(SqlChange, AColumnNameIsQuotedWhenItNeedsToBe) {
  const std::string longName = test::Repeated("n", 35);
  db.Run(
      R"(create table odd(plain long varchar, "order" long varchar, "a""; :b" long varchar, "é" long varchar, )" +
      longName + " long varchar)");
  ASSERT_TRUE(sql.Open("select * from odd", {}, false));
  for (int i = 0; i < 5; ++i) sql.SetFieldValue(i, std::to_string(i));
  ASSERT_TRUE(sql.Append()) << sql.GetLastError();
  EXPECT_THAT(Immediates(),
              testing::IsSupersetOf({"set plain=''", R"(set "order"='')", R"(set "a""; :b"='')"}));

  ASSERT_TRUE(sql.OpenRead("select * from odd"));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Field(i), Variant(std::to_string(i)));
}

}  // namespace
}  // namespace kestrune
