/// Locating, looking up, and searching along the order.

#include <limits>
#include <random>

#include "tests/asacomponents/DatasetFixture.h"

namespace kestrune {
namespace {

using DatasetSearch = test::DatasetFixture;
using vcl::TVarArray;
using vcl::Variant;

TEST_F(DatasetSearch, TextsMatchWhollyByTheirStartOrAnywhere) {
  db.Run("insert into items(id, name) values (4, 'Smith'), (5, 'ÉMILE'), (6, null), (7, 'Smitten')");
  Browse();
  // Reports the current row even for a failed search, because a search in vain must leave the
  // dataset where it was.
  const auto found = [&](bool answer) { return answer ? Text("id") : "none, at " + Text("id"); };
  EXPECT_EQ(found(ds.Locate("name", "Sm")), "none, at 1");
  EXPECT_EQ(found(ds.Locate("name", "smith")), "none, at 1");
  // Ignoring case has to cover letters beyond ASCII, as "émi" must match the start of "ÉMILE".
  EXPECT_EQ(found(ds.Locate("name", "émi", {vcl::loCaseInsensitive, vcl::loPartialKey})), "5");
  EXPECT_EQ(found(ds.LocateNext("name", "Sm", {vcl::loPartialKey})), "7");
  // Smith in row 4 would match as well, but the search accepts the current row before it looks
  // elsewhere. LocateNext starts behind the current row and so finds nothing more.
  EXPECT_EQ(found(ds.Locate("name", "Sm", {vcl::loPartialKey})), "7");
  EXPECT_EQ(found(ds.LocateNext("name", "Sm", {vcl::loPartialKey})), "none, at 7");
  EXPECT_EQ(found(ds.Locate("name", vcl::Null)), "6");
  EXPECT_EQ(found(ds.LocateWild("name", "mi", false)), "4");
  // The last argument ignores case: "mi" is found in "Smith" without it, but in "ÉMILE" just with
  // it.
  EXPECT_EQ(found(ds.LocateNextWild("name", "mi", true)), "5");
  EXPECT_EQ(found(ds.Locate("name;qty", TVarArray{"bob", 20})), "2");
  // A null in a key matches nothing but a null, and the qty of cy is 30.
  EXPECT_EQ(found(ds.Locate("name;qty", TVarArray{"cy", vcl::Null})), "none, at 2");

  EXPECT_EQ(ds.Lookup("id", 1, "name;note"), Variant(TVarArray{"ann", "first"}));
  EXPECT_TRUE(ds.Lookup("id", 9, "name").IsNull());
  // Next arrives at 3, so the two lookups have left the dataset on row 2.
  ds.Next();
  EXPECT_EQ(Text("id"), "3");
  // A text that is no number at all is an error, unlike a number that no row holds. In the next
  // check one value is given for two fields, and the error names the field left without one.
  EXPECT_RAISES(ds.Locate("id", "x"), vcl::EDatabaseError, "Invalid value for field 'id'");
  EXPECT_RAISES(ds.Locate("id;qty", 1), vcl::EDatabaseError, "Invalid value for field 'qty'");
}

TEST_F(DatasetSearch, AKeyThatItsFieldCannotHoldMatchesNoRow) {
  db.Run("insert into items(name) values ('washington'), ('?')");
  Browse("select * from items order by name");
  // Fitted to the field, the first key would be cut to "washington" and the second turned into
  // "?", and both are rows of the table. The key has to be compared as given.
  for (const char* key : {"washingtonian", "Ω"}) {
    EXPECT_FALSE(ds.Locate("name", key)) << key;
    EXPECT_TRUE(ds.Lookup("name", key, "id").IsNull()) << key;
    // GotoKey repeats the key of the FindKey before it, so it has to fail as well.
    EXPECT_FALSE(ds.FindKey({key}) || ds.GotoKey()) << key;
  }
  EXPECT_TRUE(ds.FindKey({"washington"}));

  Browse();
  // Rounded or cut to a whole number, each of these would give 1, 2 or 3, which are all ids of the
  // table. The float and the text must take the same way as the double. A whole number such as 3.0
  // does match.
  for (const Variant& key : {Variant(2.6), Variant(1.4), Variant(2.5f), Variant("2.6")}) {
    EXPECT_FALSE(ds.Locate("id", key)) << key.ToString();
    EXPECT_TRUE(ds.Lookup("id", key, "name").IsNull()) << key.ToString();
    EXPECT_FALSE(ds.FindKey({key})) << key.ToString();
  }
  EXPECT_TRUE(ds.Locate("id", 3.0));
  EXPECT_EQ(Text("id"), "3");
  EXPECT_EQ(ds.Lookup("id", "2", "name"), Variant("bob"));

  // A date field drops a time of day, and a time field a day, either of which would find the row.
  Browse("select cast('2026-03-04' as date) as day, cast('18:30:00' as time) as hour order by day");
  const vcl::TDateTime day = vcl::EncodeDate(2026, 3, 4);
  const vcl::TDateTime hour = vcl::EncodeTime(18, 30, 0, 0);
  for (const char* field : {"day", "hour"}) {
    EXPECT_FALSE(ds.Locate(field, vcl::ComposeDateTime(day, hour))) << field;
    EXPECT_TRUE(ds.Lookup(field, vcl::ComposeDateTime(day, hour), "day").IsNull()) << field;
  }
  EXPECT_FALSE(ds.FindKey({vcl::TDateTime{day.Days + 0.25}}));
  EXPECT_TRUE(ds.Locate("day", day));
  EXPECT_TRUE(ds.Locate("hour", hour));
  EXPECT_TRUE(ds.FindKey({day}));

  // Cut to the two bytes of the column, the longer key would match.
  Browse("select cast(x'0102' as binary(2)) as tag");
  EXPECT_TRUE(ds.Locate("tag", vcl::TBytes{std::byte{1}, std::byte{2}}));
  EXPECT_FALSE(ds.Locate("tag", vcl::TBytes{std::byte{1}, std::byte{2}, std::byte{3}}));
}

TEST_F(DatasetSearch, ANumberBeyondItsFieldOrAMomentFinerThanItMatchesNoRow) {
  // The second row holds the largest values of its integer columns, so a key that is pressed into
  // the range instead of being refused would find it.
  db.Run("create table t(id integer, big bigint, yes bit, hour time, at timestamp)");
  db.Run(
      "insert into t values (1, 1, 1, '18:30:00', '2026-03-04 18:30:00'), "
      "(2147483647, 9223372036854775807, 0, '18:30:01', '2026-03-04 18:30:01')");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One millisecond as a fraction of a day. The keys that are 0.4 of it away from a row would
  // match if they were rounded to whole milliseconds.
  const double msec = 1.0 / vcl::MSecsPerDay;
  const vcl::TDateTime hour = vcl::EncodeTime(18, 30, 0, 0);
  const vcl::TDateTime at = vcl::ComposeDateTime(vcl::EncodeDate(2026, 3, 4), hour);
  const struct {
    const char* field;
    Variant key;
  } cases[] = {
      {"id", std::int64_t{4294967299}},
      {"id", 1e300},
      {"id", nan},
      {"id", "4294967299"},
      {"big", std::uint64_t{18446744073709551615U}},
      {"big", -1e300},
      {"yes", 0.5},
      {"yes", 3},
      {"hour", vcl::TDateTime{hour.Days + 0.4 * msec}},
      {"at", vcl::TDateTime{at.Days - 0.4 * msec}},
  };
  for (const auto& [field, key] : cases) {
    SCOPED_TRACE(std::string(field) + " " + key.ToString());
    // Ordering by the searched field gives FindKey its key field and lets Locate use the order, so
    // both ways of searching meet the odd key.
    Browse(std::string("select * from t order by ") + field);
    EXPECT_FALSE(ds.Locate(field, key));
    EXPECT_TRUE(ds.Lookup(field, key, "id").IsNull());
    EXPECT_FALSE(ds.FindKey({key}));
  }

  Browse("select * from t order by id");
  for (const auto& [field, key] :
       {std::pair<const char*, Variant>{"big", 1}, {"yes", true}, {"yes", 1}, {"hour", hour}, {"at", at}}) {
    // Starts on the other row, because the search accepts the current one and would otherwise
    // prove nothing.
    ds.Last();
    EXPECT_TRUE(ds.Locate(field, key)) << field;
    EXPECT_EQ(Text("id"), "1") << field;
  }
  EXPECT_TRUE(ds.Locate("id", 2147483647));
  // The unsigned type is no reason to refuse: this value is the largest that a signed 64-bit field
  // holds.
  EXPECT_TRUE(ds.Locate("big", std::uint64_t{9223372036854775807U}));
  // The nearest row to a number beyond the range is the nearest to the range's end.
  ds.FindNearest({-1e300});
  EXPECT_EQ(Text("id"), "1");
  Browse("select * from t order by id desc");
  ds.FindNearest({1e300});
  EXPECT_EQ(Text("id"), "2147483647");
}

TEST_F(DatasetSearch, AFieldOfFixedBytesFindsTheRowsOfAColumnOfVaryingBytes) {
  const vcl::TBytes two = {std::byte{1}, std::byte{2}};
  db.Run("create table t(id integer primary key, v varbinary(4))");
  db.Run("insert into t values (1, x'07'), (2, x'0102'), (3, x'01020000'), (4, x'010203')");
  // As a form written before fields of varying bytes existed holds it.
  auto& fixed = ds.AddField<vcl::TBytesField>("v");
  // Once a dataset has a field added by hand it creates none itself, so id must be added too.
  ds.AddField<vcl::TIntegerField>("id");
  Browse("select * from t order by id");
  // Collects the ids of all matching rows as one text, so "23" means rows 2 and 3.
  const auto found = [&](const Variant& key) {
    std::string ids;
    for (bool more = ds.Locate("v", key); more; more = ds.LocateNext("v", key)) ids += Text("id");
    return ids;
  };
  // In a field of four fixed bytes 01 02 reads as 01 02 00 00, so the short value and the padded
  // one are the same key. The single byte 01 becomes 01 00 00 00, which no row holds.
  EXPECT_EQ(found(two), "23");
  EXPECT_EQ(found(vcl::TBytes{std::byte{1}, std::byte{2}, std::byte{3}}), "4");
  EXPECT_EQ(found(vcl::TBytes{std::byte{1}}), "");
  EXPECT_EQ(ds.Lookup("v", two, "id"), Variant(2));
  // The value that a field shows must find its own row again. Rows 2 and 3 are left out because
  // they show the same value.
  for (const int id : {1, 4}) {
    ds.Locate("id", id);
    const Variant own = fixed.GetValue();
    ds.First();
    EXPECT_TRUE(ds.Locate("v", own)) << id;
    EXPECT_EQ(Text("id"), std::to_string(id));
    EXPECT_EQ(ds.Lookup("v", own, "id"), Variant(id));
  }
}

TEST_F(DatasetSearch, ABlobIsRefusedAsAKey) {
  constexpr char kRefused[] = "Field 'note' is a blob, and a blob cannot be a search key";
  // The order is by the blob itself, so that FindKey would have to use it as its key.
  Browse("select * from items order by note");
  ds.Next();
  EXPECT_RAISES(ds.Locate("note", "second"), vcl::EDatabaseError, kRefused);
  EXPECT_RAISES(ds.Locate("name;note", TVarArray{"bob", "second"}), vcl::EDatabaseError, kRefused);
  EXPECT_RAISES(ds.LocateWild("note", "sec", false), vcl::EDatabaseError, kRefused);
  EXPECT_RAISES(ds.Lookup("note", "second", "id"), vcl::EDatabaseError, kRefused);
  EXPECT_RAISES(ds.FindKey({"second"}), vcl::EDatabaseError, kRefused);
  // Each refusal came before the dataset moved or changed its state.
  EXPECT_EQ(Text("note"), "first");
  EXPECT_EQ(ds.GetState(), vcl::dsBrowse);
}

TEST_F(DatasetSearch, ALookupFieldShowsAnotherDatasetsValue) {
  db.Run("create table orders(item integer)");
  db.Run("insert into orders values (3), (null), (1), (9), (2)");
  // ds is given a text but is not opened here. Opening orders has to open the dataset that its
  // lookup field reads from.
  ds.GetSQL().SetText(kItems);
  kestrune::TAsaDataset orders;
  orders.SetSession(session.get());
  orders.GetSQL().SetText("select * from orders");
  orders.AddField<vcl::TIntegerField>("item");
  auto& name = orders.AddField<vcl::TStringField>("name", vcl::fkLookup);
  name.SetKeyFields("item");
  name.SetLookupDataSet(&ds);
  name.SetLookupKeyFields("id");
  name.SetLookupResultField("name");
  orders.Open();
  // The doubled spaces are the empty names of the null item and of item 9, which does not exist.
  // The next check shows that the lookups left ds on its first row.
  EXPECT_EQ(Walk(orders, "name"), "cy  ann  bob");
  EXPECT_EQ(Text("name"), "ann");
}

TEST_F(DatasetSearch, NoOrderMakesASearchMissARow) {
  db.Run("create table t(n integer, s varchar(5), u unsigned integer)");
  // The large value in u is 2^32 - 5. Read as a signed number it would be -5 and seem out of
  // order, and a search that trusts the order would stop too soon.
  db.Run(
      "insert into t values (1, 'b', 1), (2, 'A', 4294967291), (3, 'a', 5), (4, 'ab', 7), (0, 'ac', null), "
      "(-1, 'B', 0), (null, null, 2)");
  // In many of these the rows do not simply rise or fall by the searched field: it follows another
  // column, an expression or a collation, or two columns share its name. Where the clause starts
  // with a column number, keys gives the field after it, as that is the one FindKey matches.
  const struct {
    const char* query;
    const char* keys;
  } cases[] = {
      {"* from t order by n", "n"},
      {"* from t order by n desc, s", "n;s"},
      {"* from t order by 1 desc, s", "s"},
      {"* from t order by 2, n", "n"},
      {"* from t order by n % 2", "n"},
      {"* from (select * from t order by n limit 9) order by s", "n;s"},
      {"* from t order by s, n", "s;n"},
      {"* from t order by s collate binary", "s"},
      {"* from t order by u desc", "u"},
      {"-n as n from t order by t.n", "n"},
      {"n, -n as n from t order by n", "n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    Browse(std::string("select ") + c.query);
    for (int recNo = 1; recNo <= ds.GetRecordCount(); ++recNo) {
      ds.SetRecNo(recNo);
      const Variant key = ds.GetFieldValues(c.keys);
      // Moves off the row, which the search would otherwise accept at once.
      ds.SetRecNo(recNo == 1 ? 2 : 1);
      EXPECT_TRUE(ds.Locate(c.keys, key)) << recNo;
      // Compares values and not row numbers, as another row may hold the same key.
      EXPECT_EQ(ds.GetFieldValues(c.keys), key);
      EXPECT_TRUE(key.GetIf<TVarArray>() ? ds.FindKey(*key.GetIf<TVarArray>()) : ds.FindKey({key})) << recNo;
    }
  }
  Browse("select * from t order by s, n");
  // The match is "ac" with 0. Among the texts that start with "a" the numbers do not rise, so the
  // search must not stop at a number above 0.
  EXPECT_TRUE(ds.Locate("s;n", TVarArray{"a", 0}, {vcl::loPartialKey}));
}

TEST_F(DatasetSearch, ARowThatAnotherUserChangedDoesNotEndTheSearch) {
  OpenToEdit("select * from items order by qty");
  // The open dataset still has this row in first place, but reading it now gives 99. A search for
  // 20 that took this as having passed its key would give up before the second row.
  db.Run("update items set qty = 99 where id = 1");
  EXPECT_TRUE(ds.Locate("qty", 20));
}

TEST_F(DatasetSearch, ASureOrderEndsAVainSearchEarly) {
  db.Run("create table t(n integer, day date, at timestamp, s varchar(5), w nvarchar(5))");
  // Fills in the even numbers from 100 to 998. The odd keys below fall between two rows close to
  // the start of their order, so a search that trusts the order can stop after a few rows.
  db.Run(
      "with recursive n(i) as (select 100 union all select i + 2 from n where i < 998) insert into t select "
      "i, "
      "date('2000-01-01', '+' || i || ' days'), datetime('2000-01-01', '+' || i || ' hours'), "
      "iif(i % 4, 'a', 'A') || i, 'é' || i from n");
  const struct {
    const char* order;
    const char* field;
    Variant key;
    // Tells whether the first search with the index may stop early. Where it is false, that search
    // still has to read on, and just a later one gains from it.
    bool atOnce;
    vcl::TLocateOptions options = {};
  } cases[] = {
      {"n", "n", 105, true},
      {"day", "day", vcl::EncodeDate(2000, 4, 11), true},
      {"at desc", "at", vcl::ComposeDateTime(vcl::EncodeDate(2000, 2, 11), {0.001}), true},
      {"t.n desc", "n", 993, false},
      {"s", "s", "a105", false},
      {"s desc", "s", "A993", false, {vcl::loCaseInsensitive}},
      {"s", "s", "a0", false, {vcl::loPartialKey}},
      {"w", "w", "é105", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    Browse(std::string("select * from t order by ") + c.order);
    // Measures the work of one vain search by the number of array fetches it makes.
    const auto fetchesFor = [&](bool indexed) {
      ds.SetIndexedLocate(indexed);
      spy.Clear();
      EXPECT_FALSE(ds.Locate(c.field, c.key, c.options));
      return spy.Calls("dbpp_fetch_array").size();
    };
    const std::size_t aThird = fetchesFor(false) / 3;
    // The order of these calls matters: the plain search sets the measure, the next is the first
    // with the index, and the last must be short in each case.
    EXPECT_EQ(fetchesFor(true) < aThird, c.atOnce);
    EXPECT_LT(fetchesFor(true), aThird);
  }
}

TEST_F(DatasetSearch, TheIndexChangesNoAnswer) {
  // The fixed seed gives the same rows and keys in each run, so a failure can be repeated by its
  // step.
  std::mt19937 random(11);
  const auto pick = [&](std::initializer_list<const char*> texts) {
    return std::string(std::data(texts)[random() % texts.size()]);
  };
  // Half of the rounds have only small letters, so that a collation of bytes passes for the locale's.
  bool isPlain = true;
  const auto anyText = [&] {
    std::string text;
    // At most three characters, which fits the columns of four. Keys come from the same few
    // letters, so many of them match.
    for (auto length = random() % 4; length > 0; --length)
      text += isPlain ? pick({"a", "e", "z"})
                      : pick({"a", "A", "e", "E", "é", "É", "z", "Z", "-", "_", " ", "1"});
    return text;
  };
  const auto anyDay = [&] { return vcl::EncodeDate(random() % 2 ? 999 : 2011, 1 + random() % 12, 9); };

  db.Run("create table t(id integer primary key, s varchar(4), b varchar(4) collate binary, day date)");
  for (const std::string query :
       {"s as k from t order by k", "s as k from t order by k desc", "b as k from t order by k",
        "b as k from t order by k desc", "s as k from t order by k collate binary",
        "id % 2, s as k from t order by 1, k", "s || '' as k from t order by k",
        "day as k from t order by k desc"}) {
    db.Run("delete from t");
    Browse("select " + query);
    for (const bool plain : {true, false}) {
      isPlain = plain;
      for (int row = 0; row < 30; ++row)
        db.Run("insert into t(s, b, day) values (nullif(?, 'z'), ?, ?)", {anyText(), anyText(), anyDay()});
      ds.Refresh();

      for (int step = 0; step < 150; ++step) {
        const Variant key = query.starts_with("day") ? Variant(anyDay()) : anyText();
        vcl::TLocateOptions options;
        if (random() % 2) options.Include(vcl::loCaseInsensitive);
        if (random() % 2) options.Include(vcl::loPartialKey);
        const auto matches = [&](bool indexed) {
          ds.SetIndexedLocate(indexed);
          // Both runs must start on the same row, since the search accepts the current one first.
          ds.First();
          std::vector<int> rows;
          for (bool found = ds.Locate("k", key, options); found; found = ds.LocateNext("k", key, options))
            rows.push_back(ds.GetRecNo());
          return rows;
        };
        // Compares the full list of matching rows and not just the first, so a row skipped or
        // found twice by the index shows too.
        ASSERT_EQ(matches(true), matches(false)) << query << ", '" << key.ToString() << "', step " << step;
      }
    }
  }
}

TEST_F(DatasetSearch, KeysFollowTheOrderByClause) {
  db.Run("insert into items(id, name, qty) values (4, 'al', 20)");
  // The rows stand as cy 30, bob 20, al 20, ann 10, with both fields falling.
  Browse("select * from items order by qty desc, name desc");
  const auto nearest = [&](vcl::TOpenArray key) {
    ds.FindNearest(key);
    return Text("name");
  };
  EXPECT_EQ(nearest({25}), "bob");
  EXPECT_EQ(nearest({20}), "bob");
  // The nearest row is the first at or behind the key in this order. With names falling, bob comes
  // before "b", so al is next. A key behind all rows, such as 5, ends on the last one.
  EXPECT_EQ(nearest({20, "b"}), "al");
  EXPECT_EQ(nearest({5}), "ann");
  // A key must give both fields to match exactly, while values beyond the number of key fields are
  // ignored.
  EXPECT_FALSE(ds.FindKey({20}));
  EXPECT_TRUE(ds.FindKey({20, "al", "surplus"}));
  ds.Locate("id", 1);
  // Returns to the key of the last FindKey, whatever Locate has done in between. Closing the
  // dataset drops that key.
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(Text("id"), "4");

  ds.Close();
  ds.Open();
  EXPECT_FALSE(ds.GotoKey());
  // A column number names no field, so a clause with nothing else leaves FindKey without a key.
  Browse("select * from items order by 1");
  EXPECT_RAISES(ds.FindKey({1}), vcl::EDatabaseError, "Missing or unsupported ORDER BY clause");
}

}  // namespace
}  // namespace kestrune
