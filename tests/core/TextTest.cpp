/*
 * Checks the text helpers and the SQL scanner against tables of literal inputs and expected
 * results, with no database involved. The scanner tests start with single tokens and go on to the
 * functions that draw a table name, a sort order and parameter names from a statement. Those
 * functions answer with plain strings, empty when nothing is found, and write several values as
 * one list with semicolons between them.
 */
#include "core/SqlScanner.h"
#include "core/ZelUtil.h"
#include "tests/support/Testing.h"

namespace kestrune {
namespace {

TEST(CoreText, JoinsAndSplitsLists) {
  std::string all;
  std::string filled;
  for (const char* item : {"a", "", "b"}) {
    // The two helpers differ at the empty item. The first gives it a place between two separators,
    // so the list has three fields; the second drops it together with its separator.
    ZelConcateField(all, ";", item);
    ZelConcateEmptyField(filled, ";", item);
  }
  EXPECT_EQ(all, "a;;b");
  EXPECT_EQ(filled, "a;b");
  // Fields count from 1: field 1 is "12", field 2 the empty text between the dots, field 3 "3152".
  // Indexes 0 and 4 lie outside and give an empty string, so a caller cannot tell a missing field
  // from an empty one.
  for (int index = 0; const char* field : {"", "12", "", "3152", ""})
    EXPECT_EQ(ZelExtractField("12..3152", ".", index++), field);
}

TEST(CoreText, NamesADatabaseAfterItsFile) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(C:\data\sales.db)", "sales"},
      {"/srv/v1.2/sales", "sales"},
      {R"(..\db\demo.db)", "demo"},
      {R"(\\host\share\a.b.db)", "a.b"},
      {"sales.db", "sales"},
      {"data/sales.db", "data/sales"},
      {".../x.db", ".../x"},
      {"", ""},
  };
  // Just the last extension goes, and a dot in a directory name is not taken for one. The
  // directory goes too when the path starts at a drive, a share, the root or "..", but stays in
  // "data/sales" and ".../x".
  for (const auto& [file, name] : cases) EXPECT_EQ(ZelExtractFilePrefix(file), name);
}

TEST(CoreText, ReplacesCharactersEvenByThemselves) {
  // Inserted text is not scanned again; otherwise a quote replaced by two quotes would never come
  // to an end.
  EXPECT_EQ(ZelReplaceChar("'", "''", "it's 'x'"), "it''s ''x''");
  // The first argument is a set of characters, here é and the backslash. In UTF-8 è and é share
  // their first byte, so a comparison byte by byte would damage the è that must stay.
  EXPECT_EQ(ZelReplaceChar("é\\", "/", "è\\é"), "è//");
}

TEST(CoreText, TrimsFetchedTextInPlace) {
  for (auto [text, trimmed] :
       {std::pair<std::string, const char*>{"a b \t\r\n", "a b"}, {"   ", ""}, {"\xA0", "\xA0"}})
    EXPECT_STREQ(ZelTrimTrailBlanks(text).data(), trimmed);
}

TEST(CoreScanner, CutsTextIntoTokens) {
  using Tokens = std::vector<std::pair<TSqlTokenKind, std::string>>;
  // Tokens keep the spelling of the statement, but "is  not\nnull" is folded into one token with
  // single blanks; without the null, its words come out separately. A doubled quote ends one value
  // and starts the next, and an open comment runs to the end of the text.
  const std::pair<const char*, Tokens> cases[] = {
      {"Select distinct *", {{stkSelect, "Select"}, {stkDistinct, "distinct"}, {stkAllFields, "*"}}},
      {"a is  not\nnull", {{stkFieldName, "a"}, {stkIsNotNull, "is not null"}}},
      {"is not x", {{stkValue, "is"}, {stkFieldName, "not"}, {stkFieldName, "x"}}},
      {"x:=1.5 <> a=b",
       {{stkAssign, "x:="}, {stkNumber, "1.5"}, {stkPredicate, "<>"}, {stkFieldName, "a=b"}}},
      {"'it''s' o'pen", {{stkValue, "it"}, {stkValue, "s"}, {stkFieldName, "o'pen"}}},
      {R"("t 1".from order)", {{stkTableName, "t 1"}, {stkFieldName, "from"}, {stkFieldName, "order"}}},
      {"a/b /* open", {{stkFieldName, "a/b"}, {stkComment, "/* open"}}},
  };
  for (const auto& [sql, expected] : cases) {
    Tokens tokens;
    TSqlScanner scanner(sql);
    for (TSqlToken token = scanner.ScanSQLToken(); token.Kind != stkEnd; token = scanner.ScanSQLToken())
      tokens.emplace_back(token.Kind, token.Text);
    EXPECT_EQ(tokens, expected) << sql;
  }
}

TEST(CoreScanner, FindsTableOrderAndParameters) {
  // Order and Directions run in parallel: "a.x desc, y" gives "x;y" and "DESC;ASC", with ASC where
  // no direction is written. Qualifiers are dropped.
  const struct {
    const char *Sql, *Table, *Order, *Directions, *Params;
  } cases[] = {
      {"select * from customer where id = :id and x in (:a,:b)", "customer", "", "", "id;a;b"},
      {"select a.x from dba.orders a Order By a.x desc, y for update", "orders", "x;y", "DESC;ASC", ""},
      {R"(select 1 from "my table" order by 2 asc, "a b" descending)", "my table", "2;a b", "ASC;DESC", ""},
      {"select /* from t1 */ x from // t2\n t3", "t3", "", "", ""},
      {"select\tx\tfrom\tt\torder\tby\tx\tdesc", "t", "x", "DESC", ""},
      {"select x -- from old, :p\nfrom t order by x -- desc\n, y", "t", "x;y", "ASC;ASC", ""},
      {"select x from t-- note\norder by x/* why */ desc", "t", "x", "DESC", ""},
      {"select x from t order by f('a') desc, y", "t", ");y", "DESC;ASC", ""},
      {"select [x] from [dbo].[Sales] order by [a b] desc, [c]", "Sales", "a b;c", "DESC;ASC", ""},
      {"select 1", "", "", "", ""},
      {"delete from where", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sql);
    // The preset text shows that the output argument is overwritten even when the statement has no
    // order.
    std::string directions = "stale";
    EXPECT_EQ(ZelGetTableNameFromSQL(c.Sql), c.Table);
    EXPECT_EQ(ZelGetOrderByFromSQL(c.Sql, directions), c.Order);
    EXPECT_EQ(directions, c.Directions);
    EXPECT_EQ(ZelGetParamsFromSQL(c.Sql), c.Params);
  }
}

TEST(CoreScanner, TakesTheTableFromTheOutermostFrom) {
  // A name is expected where the outermost from reads one table. A subquery, a function call, a
  // join in parentheses or a name defined by "with" gives an empty string. Such names match
  // without regard to case, so Y is y, but dba.x is qualified and therefore a real table.
  const std::pair<const char*, const char*> cases[] = {
      {"select c.id, (select count(*) from orders o where o.c = c.id) from customer c", "customer"},
      {"select extract(year from d), trim(both ' ' from n) from dba.t", "t"},
      {"select f(')') /* ( */ from t -- (", "t"},
      {"select * from (select id from customer) as x", ""},
      {"select * from ( select id from customer ) x", ""},
      {"select * from sa_rowgenerator(1, 10)", ""},
      {"select * from dba.sa_rowgenerator(1, 10)", ""},
      {R"(select * from "a(b" where x in (select y from z))", "a(b"},
      {"with x as (select * from orders) select c.* from customer c", "customer"},
      {"with x(a, b) as (select 1, 2), y as (select * from x) select * from Y", ""},
      {"with recursive n(i) as (select 1 union all select i + 1 from n) select i from n", ""},
      {"with x as (select * from orders) select * from dba.x", "x"},
      {"/* orders */ with x as (select * from orders) select * from x", ""},
      {"-- orders\nwith x as (select 1) select * from x", ""},
      {"select (select max(x) from t) m from", ""},
      {"select a) from t", "t"},
      {"select * from (customer)", "customer"},
      {"select * from ( (dba.customer) ) c where c.id in (select id from x)", "customer"},
      {"select * from (a join b on a.id = b.id)", ""},
      {"select * from (customer) join (select 1 from u) v on 1 = 1", "customer"},
      {"select a from proc(1)", ""},
      {"select a from dba.proc (1) p", ""},
      {"select x,(select 1 from u)from t", "t"},
      {"select count(*)from(t)", "t"},
  };
  for (const auto& [sql, table] : cases) EXPECT_EQ(ZelGetTableNameFromSQL(sql), table) << sql;
}

}  // namespace
}  // namespace kestrune
