#include "platform/rtl/Graphics.h"
#include "platform/windows/Unicode.h"
#include "tests/core/ListLayer.h"
#include "tests/support/Testing.h"

namespace test {
namespace {

using vcl::Null;
using vcl::TBytes;
using vcl::Variant;

vcl::ByteView Bytes(std::string_view text) { return vcl::BytesOf(text); }

struct CoreSql : testing::Test {
  CoreSql() {
    session.Open();
    session.TakeCalls();
  }

  std::shared_ptr<TVeluneBlobStream> OpenBlob(const char* name) {
    sql.OpenWrite("q");
    session.TakeCalls();
    return sql.GetBlobManager().BlobByName(name);
  }

  TListSession session;
  TListSQL sql{session};
};

TEST_F(CoreSql, PreparesAgainOnlyForAnotherTextOrForWriting) {
  EXPECT_TRUE(sql.OpenRead("q", {1}));
  EXPECT_EQ(session.TakeCalls(), "prepare describe open");
  sql.OpenRead("q", {2});
  EXPECT_EQ(session.TakeCalls(), "close open");
  sql.OpenWrite("q", {2});
  EXPECT_EQ(session.TakeCalls(), "close drop prepare describe open");
  sql.OpenRead("q", {2});
  EXPECT_EQ(session.TakeCalls(), "close open");
  EXPECT_TRUE(sql.Describe("Q"));
  EXPECT_EQ(session.TakeCalls(), "close drop prepare");
}

TEST_F(CoreSql, KeepsItsTwoSidesApart) {
  sql.OpenRead("q");
  sql.Execute("q");
  sql.UnprepareExecute();
  EXPECT_TRUE(sql.GetOpened());
  sql.Execute("e");
  sql.UnprepareOpen();
  EXPECT_TRUE(sql.ExecutePrepared());

  sql.Prepare("both");
  EXPECT_TRUE(sql.OpenReadPrepared());
  sql.SetSession(&session);
  EXPECT_RAISES(sql.OpenPrepared({}, true), EVeluneException, "The cursor is not prepared");
  EXPECT_RAISES(sql.ExecutePrepared(), EVeluneException, "The statement is not prepared");
  EXPECT_RAISES(sql.MoveTo(0), EVeluneException, "The cursor is not opened");
  EXPECT_EQ(sql.GetLastError(), "The cursor is not opened");
}

TEST_F(CoreSql, AnEmptyResultLeavesTheCursorOpenWithoutAfterOpen) {
  int opens = 0;
  sql.AfterOpen = [&](vcl::TObject*) { ++opens; };
  sql.Ids.clear();
  EXPECT_FALSE(sql.OpenRead("q"));
  EXPECT_TRUE(sql.GetOpened());
  EXPECT_EQ(opens, 0);
  EXPECT_TRUE(sql.Open("q", {}, true));
  EXPECT_EQ(opens, 1);
}

TEST_F(CoreSql, AFailedStepEndsTheOperationAndIsReportedAsAsked) {
  for (const std::string step : {"prepare", "describe", "execute"}) {
    session.Failing = step;
    sql.SetWantExceptions(false);
    EXPECT_FALSE(sql.Execute(step));
    EXPECT_EQ(sql.GetLastError(), step + " failed");
    EXPECT_THAT(session.TakeCalls(), testing::EndsWith(step == "execute" ? "execute tidy" : step));
    sql.SetWantExceptions(true);
    EXPECT_RAISES(sql.Execute(step), EListLayerError, step + " failed");
  }
}

TEST_F(CoreSql, SendsOemTextAndRemembersTheCallers) {
  session.SetOEMConvert(true);
  sql.PrepareOpen("select * from café");
  EXPECT_TRUE(sql.PreparedText == "select * from caf\x82");
  EXPECT_EQ(session.GetLastStatement(), "select * from café");
  EXPECT_EQ(sql.GetTableName(), "café");
}

TEST_F(CoreSql, IgnoresSettingsOutOfRange) {
  for (const int value : {1000, 0, 1001}) sql.SetMaxFetchCount(value);
  for (const int value : {32763, -1, 32764}) sql.SetBlobSize(value);
  EXPECT_EQ(sql.GetMaxFetchCount(), 1000);
  EXPECT_EQ(sql.GetBlobSize(), 32763);
}

TEST_F(CoreSql, TypesEachValueAndMakesLongOnesBlobs) {
  const struct {
    Variant Value;
    TVeluneFieldTypes Type;
    int Length;
  } cases[] = {
      {Null, vtUnknown, 0},
      {std::uint64_t{1}, vtInt64, 8},
      {std::uint16_t{1}, vtInteger, 8},
      {1U, vtFloat, 8},
      {1LL, vtInt64, 8},
      {vcl::Currency{1}, vtCurrency, 8},
      {vcl::TDateTime{1}, vtDateTime, 8},
      {true, vtBoolean, 8},
      {"7 chars", vtString, 8},
      {"8 chars!", vtMemo, 8},
      {"ééé!", vtWideString, 8},
      {"ééééé", vtWideMemo, 10},
      {win::AnsiString("\xE9"), vtWideString, 8},
      {TBytes(8), vtBinary, 8},
      {TBytes(9), vtBlob, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const auto [type, length] = sql.InternalGetVariableTypeAndLength(c.Value);
    EXPECT_EQ(type, c.Type);
    EXPECT_EQ(length, c.Length);
  }
}

TEST_F(CoreSql, TakesAListOrOneArrayAndALoneNullForNone) {
  const auto count = [&](vcl::TOpenArray params) {
    sql.Execute("e", params);
    return sql.GetOutVar("COUNT").ToInteger();
  };
  EXPECT_EQ(count({}), 0);
  EXPECT_EQ(count({ZelEmptyParam}), 0);
  EXPECT_EQ(count({Variant()}), 0);
  EXPECT_EQ(count({Null, 5}), 2);
  EXPECT_EQ(count({Variant(vcl::TVarArray{1, "two", 3}), "ignored"}), 3);
  EXPECT_EQ(sql.GetOutVar(1), Variant("two"));
  EXPECT_RAISES(sql.GetOutVar("x"), EVeluneException, "Host variable \"x\" not found");
}

TEST_F(CoreSql, BindsAgainOnlyWhenTheValuesNoLongerFit) {
  const auto binds = [&](vcl::TOpenArray params) {
    sql.Execute("e", params);
    return session.TakeCalls().find("describe") != std::string::npos;
  };
  EXPECT_TRUE(binds({1, "long"}));
  EXPECT_FALSE(binds({2, "b"}));
  EXPECT_EQ(sql.GetOutVar(1), Variant("b"));
  EXPECT_TRUE(binds({"a", "b"}));
  EXPECT_TRUE(binds({"a"}));
  EXPECT_TRUE(binds({"a long memo"}));
  EXPECT_TRUE(binds({"a long memo"}));
}

TEST_F(CoreSql, FindsColumnsByPositionOrByName) {
  sql.OpenRead("q");
  sql.MoveTo(1);
  sql.Curr();
  for (const Variant& field : {Variant(0), Variant(0LL), Variant(false), Variant("Id")})
    EXPECT_EQ(sql.GetFieldValue(field), Variant(20));
  EXPECT_EQ(sql.GetFieldName(4), "ID_1");
  EXPECT_EQ(sql.GetField("id_1")->GetOffset(), 12);
  EXPECT_EQ(sql.GetFieldType("none"), vtUnknown);
  EXPECT_RAISES(sql.GetFieldValue(1LL << 32), EVeluneException, "Field \"4294967296\" not found");
  EXPECT_RAISES(sql.SetFieldValue("none", 1), EVeluneException, "The cursor is read-only");
}

TEST_F(CoreSql, KnowsWhichColumnsChanged) {
  sql.OpenWrite("q");
  sql.SetFieldValue("name", "longer");
  EXPECT_TRUE(sql.IsFieldDirty("name"));
  sql.SetFieldValue("name", "");
  EXPECT_FALSE(sql.IsDirty()) << "bytes behind the terminator are no change";

  sql.SetFieldValue("id", Null);
  EXPECT_TRUE(sql.IsFieldNull("id"));
  EXPECT_TRUE(sql.IsFieldDirty("id"));
  EXPECT_EQ(sql.GetOldValue("id"), Variant(10));

  sql.Clear();
  EXPECT_TRUE(sql.IsFieldNull("note"));
  EXPECT_FALSE(sql.IsFieldNull("id_1"));
  sql.ClearNotNull();
  EXPECT_FALSE(sql.IsFieldNull("id"));
  EXPECT_TRUE(sql.IsFieldDirty("picture"));
  EXPECT_EQ(sql.GetFieldValue("picture"), Variant(TBytes()));
}

TEST_F(CoreSql, ABlobLoadsOnceAndChangesInPlace) {
  const auto blob = OpenBlob("PICTURE");
  std::string read;
  for (std::byte byte[1]; blob->GetPosition() < blob->GetSize(); read += static_cast<char>(byte[0]))
    blob->ReadBuffer(byte);
  EXPECT_EQ(read, "stored");
  EXPECT_EQ(session.TakeCalls(), "load");
  EXPECT_FALSE(sql.IsDirty());

  blob->SetPosition(3);
  blob->Write(Bytes("n"));
  EXPECT_EQ(vcl::Utf8Of(blob->GetBlobBuf()), "stoned");
  EXPECT_TRUE(sql.IsDirty());
  EXPECT_EQ(blob->Seek(-20, vcl::soEnd), -14);
  EXPECT_EQ(blob->Write(Bytes("nowhere")), 0U);

  sql.Next();
  blob->Write(Bytes("new"));
  EXPECT_EQ(vcl::Utf8Of(blob->GetBlobBuf()), "new");
  EXPECT_RAISES(sql.GetBlobManager().BlobByName("id"), EVeluneException, "Field \"id\" is not a blob");
}

TEST_F(CoreSql, AWideMemoMayBeWrittenInPiecesThatEndAnywhere) {
  const auto blob = OpenBlob("note");
  const vcl::ByteView text = vcl::BytesOf(std::u16string_view(u"a😀語"));
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    blob->Truncate();
    blob->Write(text.first(cut));
    if (cut % 2 == 0)
      blob->GetBlobBuf();
    else
      EXPECT_RAISES(blob->GetBlobBuf(), EVeluneException, "ends in half a code unit");
    blob->Write(text.subspan(cut));
    EXPECT_EQ(vcl::Utf8Of(blob->GetBlobBuf()), "a😀語") << cut;
    EXPECT_EQ(blob->GetSize(), 8);
  }
  blob->Clear();
  EXPECT_EQ(win::FromUtf16(blob->ReadAll()), "stored");
}

TEST_F(CoreSql, MovesBlobsThroughStreamsAndPictures) {
  OpenBlob("picture");
  vcl::TMemoryStream stream(Bytes("a longer value"));
  session.Failing = "load";
  EXPECT_FALSE(sql.BlobToStream("picture", &stream));
  session.Failing.clear();
  EXPECT_TRUE(sql.BlobToStream("picture", &stream));
  EXPECT_EQ(vcl::Utf8Of(stream.GetMemory()), "stored");

  vcl::TMemoryStream empty;
  sql.StreamToBlob("picture", &empty);
  EXPECT_TRUE(sql.IsFieldDirty("picture"));

  TBytes icon(70);
  icon[2] = icon[4] = std::byte{1};
  vcl::TMemoryStream iconStream(icon);
  vcl::TPicture written;
  vcl::TPicture read;
  written.GetIcon().LoadFromStream(iconStream);
  sql.GraphicToBlob("picture", &written, gtIcon);
  sql.BlobToGraphic("picture", &read, gtIcon);
  EXPECT_EQ(read.GetIcon().GetBytes(), icon);
  EXPECT_RAISES(sql.StreamToBlob("picture", nullptr), EVeluneException, "Not a valid stream parameter");
  EXPECT_RAISES(sql.BlobToGraphic("picture", nullptr, gtIcon), EVeluneException, "Not a valid picture");
}

TEST(CoreConversions, GiveADefaultInPlaceOfAnError) {
  EXPECT_EQ(TVeluneSQL::SetVarToInt("no number"), 0);
  EXPECT_EQ(TVeluneSQL::SetVarToInt(true), 1);
  EXPECT_EQ(TVeluneSQL::SetVarToInt64("9007199254740993"), 9007199254740993);
  EXPECT_EQ(TVeluneSQL::SetVarToStr(Null), "");
  EXPECT_EQ(TVeluneSQL::SetVarToDateTime("never"), vcl::TDateTime{});
  const vcl::TMemoryStream odd(vcl::BytesOf(std::u16string_view(u"abcd")).first(7));
  EXPECT_EQ(TVeluneSQL::StreamToStr(&odd), "abc");
  EXPECT_TRUE(TVeluneSQL::StrToVarByte({}).IsNull());
}

}  // namespace
}  // namespace test
