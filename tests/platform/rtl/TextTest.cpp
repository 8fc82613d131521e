#include "platform/rtl/Exception.h"
#include "platform/rtl/FileName.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Text.h"
#include "tests/support/Testing.h"

namespace vcl {
namespace {

using testing::ElementsAre;

TEST(Text, FormatFillsPlaceholdersButNotThoseInItsArguments) {
  EXPECT_EQ(Format("%s: %d%% of %%s, 5%", {"%s", -7}), "%s: -7% of %s, 5%");
  EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
}

TEST(Text, TrimsFindsAndQuotes) {
  EXPECT_EQ(Trim("\t ä \r\n"), "ä");
  EXPECT_EQ(TrimRight(" a "), " a");
  EXPECT_EQ(FindText("select * FROM t", "from"), 9U);
  EXPECT_EQ(FindText("fro", "from"), std::string_view::npos);
  EXPECT_EQ(QuotedStr("it's \"x\"", '"'), "\"it's \"\"x\"\"\"");
}

TEST(Text, NumbersAreReadWholeAndWrittenShort) {
  for (const char* text : {"", "+", "+-1", "1 2", "1.0", "0x1", "9223372036854775808"})
    EXPECT_FALSE(TryStrToInt64(text)) << text;
  for (const char* text : {"1,5", "inf", "1e999", "1e"}) EXPECT_FALSE(TryStrToFloat(text)) << text;
  for (const char* text :
       {"0", "0.30000000000000004", "-0.000012345678901234568", "100000000000000", "1e+15", "5e-324"})
    EXPECT_EQ(FloatToStr(TryStrToFloat(text).value()), text);
}

TEST(Text, TakesFileNamesApartAtEitherSeparator) {
  const struct {
    std::string_view Path, Drive, Folder, Name, WithoutExtension;
  } cases[] = {
      {"", "", "", "", ""},
      {"/var/db.d/shop", "", "/var/db.d/", "shop", "/var/db.d/shop"},
      {"/var/12:30.old.db", "", "/var/", "12:30.old.db", "/var/12:30.old"},
      {"C:shop.db", "C:", "C:", "shop.db", "C:shop"},
      {R"(\\host\share\shop.db)", R"(\\host\share)", R"(\\host\share\)", "shop.db", R"(\\host\share\shop)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileDrive(c.Path), c.Drive);
    EXPECT_EQ(ExtractFilePath(c.Path), c.Folder);
    EXPECT_EQ(ExtractFileName(c.Path), c.Name);
    EXPECT_EQ(RemoveFileExt(c.Path), c.WithoutExtension);
  }
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a\\"), "a\\");
}

TEST(Strings, SplitsAtEveryKindOfLineEnd) {
  TStrings list;
  list.SetText("a\r\nb\n\nc\r\rd\n");
  EXPECT_THAT(list.GetLines(), ElementsAre("a", "b", "", "c", "", "d"));
  list.SetText(list.GetString(1));
  EXPECT_EQ(list.GetText(), "b\r\n");
  EXPECT_THROW(list.GetString(1), EListError);
  EXPECT_THROW(list.GetObject(-1), EListError);
}

TEST(Strings, KeepsObjectsWithTheirLines) {
  TObject first;
  TStrings list;
  list.SetText("c");
  list.Add("B", &first);
  list.Add("b");
  list.Add("a");
  list.Sort();

  TStrings copy;
  copy.Assign(list);
  EXPECT_THAT(copy.GetLines(), ElementsAre("a", "B", "b", "c"));
  EXPECT_EQ(copy.GetObject(1), &first);
  EXPECT_RAISES(copy.Assign(TPersistent()), EConvertError, "Cannot assign a TPersistent to a TStrings");
}

TEST(Strings, ReportsAnUpdateAsOneChange) {
  TStrings list;
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  list.SetText("a\nb");
  EXPECT_EQ(changes, 1);

  list.BeginUpdate();
  list.BeginUpdate();
  list.Clear();
  list.Add("c");
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
  list.EndUpdate();
  EXPECT_EQ(changes, 2);

  list.BeginUpdate();
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace vcl
