/*
 * Runs SQL statements through a client and checks the rows, column descriptions or error codes
 * that come back from a dialect layered over SQLite. Each test starts from the same two small
 * tables, which the fixture creates, and then adds what it needs. Expected values are plain text,
 * so one comparison covers a whole result, and refusals are compared by code in the same way.
 * Several tests run their statements in sequence on the same data, so later expectations depend on
 * the effects of earlier ones. The cases cover type inference, translated syntax, comparisons,
 * definitions, defaults and files written by plain SQLite.
 */
#include "tests/embedded/PlainSqlite.h"
#include "tests/embedded/Statement.h"

namespace test {
namespace {

using ::testing::HasSubstr;

using Cases = std::initializer_list<std::pair<const char*, const char*>>;

class Dialect : public SqlTest {
 protected:
  // The data is chosen for its edge cases: bob has neither nick nor born, so null handling shows
  // up, and both sales belong to id 1, so a join on id yields Ann twice and bob not at all. The
  // name "order" is a keyword and has to be quoted. Changing a value here shifts expectations in
  // nearly every test.
  Dialect() {
    Given(
        {"create table people(id integer primary key, name varchar(10) not null, nick nvarchar(5), born "
         "date)",
         "create table sales(id int not null, amount decimal(10,2), \"order\" smallint, at timestamp)",
         "insert into people values (1, 'Ann', 'an', '2001-02-03'), (2, 'bob', null, null)",
         "insert into sales values (1, 10, 3, '2001-02-03'), (1, 2.5, 4, '2001-02-03 10:00')"});
  }

  // Columns in the expected text are separated by commas and rows by semicolons, with NULL spelled
  // out, so "2.5;0.625" is two rows of one column. The SQL is printed on failure because all cases
  // share this one line.
  void ExpectRows(Cases cases) {
    for (const auto& [sql, rows] : cases) EXPECT_EQ(Select(sql), rows) << sql;
  }

  // Joins one entry per result column, each giving name, type number and length, with a trailing
  // "?" if the column may be null. For example, name varchar(10) not null reads "name 448 10". A
  // statement without result columns gives an empty string.
  std::string Described(const std::string& sql) {
    std::string text;
    for (const std::string& column : Statement(client, sql).Describe())
      text += (text.empty() ? "" : ", ") + column;
    return text;
  }
};

TEST_F(Dialect, InfersTheTypeOfAnExpression) {
  // Lengths are computed from the operands: name + ' ' + name is 10 + 1 + 10 = 21. Mixing in the
  // nvarchar nick makes the result Unicode with four units per character, so name || nick is (10 +
  // 5) * 4 = 60 and the coalesce is 10 * 4 = 40. Most computed expressions count as nullable even
  // when their operands are not, whereas count(*) and literals do not.
  for (const auto& [expression, type] : Cases{{"count(*)", "496 4"},
                                              {"sum(\"order\")", "608 8?"},
                                              {"sum(amount)", "484 522?"},
                                              {"avg(s.id)", "480 8?"},
                                              {"max(born)", "384 4?"},
                                              {"s.id + 1", "496 4?"},
                                              {"s.id * s.id", "608 8?"},
                                              {"amount / 2", "480 8?"},
                                              {"-amount", "484 522?"},
                                              {"5000000000", "608 8"},
                                              {"1e3", "480 8"},
                                              {"'it''s'", "448 4"},
                                              {"x'0102'", "524 2"},
                                              {"null", "448 32?"},
                                              {"name + ' ' + name", "448 21?"},
                                              {"name || nick", "636 60?"},
                                              {"upper(name)", "448 10?"},
                                              {"length(name)", "496 4?"},
                                              {"coalesce(nick, name, null)", "636 40?"},
                                              {"cast(name as char(3))", "452 3?"},
                                              {"cast(at as date)", "384 4?"},
                                              {"cast(1 as bigint)", "608 8?"},
                                              {"if 1 then 1 else 2.5 endif", "480 8?"},
                                              {"case name when 'a' then born else at end", "392 8?"},
                                              {"name like 'a%'", "496 4?"},
                                              {"(select max(amount) from sales where id = p.id)", "484 522?"},
                                              {"row_number() over (partition by name order by at)", "496 4?"},
                                              {"group_concat(name)", "456 32767?"},
                                              {":anything", "456 32767?"},
                                              {"json('1')", "456 32767?"}})
    EXPECT_EQ(Described("select " + std::string(expression) + " x from people p, sales s"),
              "x " + std::string(type))
        << expression;
}

TEST_F(Dialect, FollowsColumnsThroughJoinsSubqueriesAndViews) {
  Given(
      {"create view v(who, total, day) as select name + '!', sum(amount), cast(at as date) from dba.people "
       "join sales using (id) group by 1"});
  // Nullability depends on the query as well as the column: s.id gains "?" from the left join, and
  // name gains it beside max(id), since an aggregate over an empty table still returns a row. A
  // union takes the wider type, here 13 for the literal 'a longer name' against varchar(10). An
  // unaliased expression keeps its exact text, double spaces included, as its name.
  for (const auto& [sql, columns] : Cases{
           {"select ID, p.name, id  +  1 from people p", "id 496 4, name 448 10, id  +  1 496 4?"},
           {"select name, s.id from people left join sales s on s.id = people.id", "name 448 10, id 496 4?"},
           {"select name, max(id) m from people", "name 448 10?, m 496 4?"},
           {"select s.*, name from sales s, people",
            "id 496 4, amount 484 522?, order 500 2?, at 392 8?, name 448 10"},
           {"select * from (select id, name from people) natural join (select id, at from sales)",
            "id 496 4, name 448 10, at 392 8?"},
           {"select n from (select count(*) n from sales) t", "n 496 4"},
           {"select id, name from people union select amount, 'a longer name' from sales",
            "id 484 522?, name 448 13"},
           {"with c(a) as (select born from people) select * from c", "a 384 4?"},
           {"select * from v", "who 448 11?, total 484 522?, day 384 4?"},
           {"delete from people returning name", "name 448 10"},
           {"update people set name = 'x'", ""}})
    EXPECT_EQ(Described(sql), columns) << sql;
  // Also shows that describing did not run the delete and update above, as either would have
  // changed this row. The total is 10 + 2.5, and bob is absent because he has no sales.
  EXPECT_EQ(Select("select * from v"), "Ann!,12.5,2001-2-3 0:0:0.0");
}

TEST_F(Dialect, TranslatesWhatSqliteLacks) {
  // An if without an else yields NULL. Question marks and colons inside strings or comments are
  // not parameters. Integers divide as integers (3 / 2 is 1) while decimals keep their fraction.
  // 1.005 must round as a decimal to 1.01; the nearest double lies slightly below it and would
  // round to 1.
  ExpectRows(
      {{"select if 1 > 2 then 'a' else if 1 then 'b' endif endif, IF(0)THEN 1 ENDIF from dummy", "b,NULL"},
       {"select dba.people.name, \"DBA\".people.* from \"dba\".\"people\" where id = 2",
        "bob,2,bob,NULL,NULL"},
       {"select name+'-'+nick, id+1 from people where name+'x' = 'Annx'", "Ann-an,2"},
       {"select 'dba.x + if :a ?' -- + ? :b\n /* if ' */ from sys.dummy;;", "dba.x + if :a ?"},
       {"select coalesce(amount, json('0')) / 4 from sales", "2.5;0.625"},
       {"select amount / 4, \"order\" / 2 from sales", "2.5,1;0.625,2"},
       {"select cast('2001-02-03 10:00' as date), cast('ab' as binary(2)), cast(1.005 as decimal(5,2))",
        "2001-2-3 0:0:0.0,ab,1.01"}});
  // A named parameter takes one value however often it appears, so three values serve six uses.
  // The meaning of + follows the bound value: strings concatenate to "xy", while 2 + 2 gives 4.
  EXPECT_EQ(Select("select :a + :b, name + :b, :n + :n, id + :n from people where id = 1", {"x", "y", 2}),
            "xy,Anny,4,3");
}

TEST_F(Dialect, LeavesSqlitesOwnSyntaxAlone) {
  // Order matters from the first insert on: the upsert needs row 2 to exist and turns bob into 'x'
  // + 'bob', the next insert hits the same key and returns nothing, and the last delete removes
  // that row. In the outer join, four pairs of people give four rows, as the two with a.id 1 match
  // the sale whose order is 3 and the other two stay unmatched.
  ExpectRows({
      {"select id is not distinct from 1, id not between 2 and 3, nick notnull, nick not null, ~id from "
       "people limit 1",
       "1,1,1,1,-2"},
      {"select name as 'a b' from people where id in (select id from sales) and name not like 'x!%' escape "
       "'!'",
       "Ann"},
      {"select all [name] from `people` not indexed order by nick desc nulls first, name collate binary "
       "limit 1 offset 0",
       "bob"},
      {"select count(distinct id) filter (where amount > 1) n from sales group by id having n > 0", "1"},
      {"select sum(\"order\") over w from sales window w as (order by at rows between 1 preceding and "
       "current row)",
       "3;7"},
      {"select count(*) from (people a cross join people b) left outer join sales s on (a.id, 3) = (s.id, "
       "s.\"order\")",
       "4"},
      {"select value, '{\"a\":1}' ->> 'a' from json_each('[7]') where not exists (select 1 where false)",
       "7,1"},
      {"values (1, 'a'), (2, 'bc')", "1,a;2,bc"},
      {"with recursive r(s) as (select 'a' union all select s + 'b' from r limit 3) select * from r",
       "a;ab;abb"},
      {"select rowid, .5, 0x10, 1e-1, true from main.people where oid = 2", "2,0.5,16,0.1,1"},
      {"insert into people(id, name) values (2, 'x') on conflict (id) do update set name = excluded.name + "
       "name returning name",
       "xbob"},
      {"insert into people(id, name) select 2, 'y' on conflict do nothing returning id", ""},
      {"update people as p set (name, born) = (select 'z', at from sales where id = p.id) where id = 1 "
       "returning born",
       "2001-2-3 0:0:0.0"},
      {"update people set (name, nick) = (s.\"order\", 'n') from sales s where s.id = people.id and amount = "
       "10 returning name",
       "3"},
      {"with c as (select 2 k) delete from people where id in c returning id", "2"},
      {"pragma foreign_keys", "1"},
  });
  EXPECT_THAT(Select("explain query plan select * from dba.people"), HasSubstr("SCAN"));
}

TEST_F(Dialect, RefusesWhatWouldGiveAWrongAnswer) {
  // Some of these would run in plain SQLite and return something misleading: an unknown name in
  // double quotes is taken as a string, and casting 'Ann' to integer gives 0. The two inputs of
  // 50,000 characters check that deep nesting ends in an error code instead of exhausting the
  // stack.
  for (const auto& [sql, code] : std::initializer_list<std::pair<std::string, int>>{
           {"", Code::Syntax},
           {"selct 1", Code::Syntax},
           {"select 'open", Code::Syntax},
           {"select (1", Code::Syntax},
           {"select if 1 then 2", Code::Syntax},
           {"select 1 2", Code::Syntax},
           {"select $a", Code::Syntax},
           {"create table u(a int, primary (a))", Code::Syntax},
           {"create table u(a int default ?)", Code::Syntax},
           {"delete from sales; delete from people", Code::Syntax},
           {"pragma page_size; delete from people", Code::Syntax},
           {"select \"nmae\" from people", Code::NotFound},
           {"select * from missing", Code::NotFound},
           {"select * from people key join sales", Code::NotSupported},
           {"select born + 1 from people", Code::NotSupported},
           {"select 'No. ' + id from people", Code::Conversion},
           {"select cast('x' as date)", Code::Conversion},
           {"select cast(name as integer) from people", Code::Conversion},
           {"select " + std::string(50'000, '('), Code::Syntax},
           {"select " + std::string(50'000, '~') + "1", Code::NotSupported}})
    EXPECT_EQ(Select(sql), Failed(code)) << sql.substr(0, 50);
  // The statement pair starting with "delete from sales" must be refused as a whole, before its
  // first half runs.
  EXPECT_EQ(Select("select count(*) from sales"), "2");
}

TEST_F(Dialect, DatesAndTimesCompareAsMoments) {
  // Months count from zero in this structure, so month 1 is February and the value equals Ann's
  // born, 2001-02-03.
  const esql::Tsqldatetime midnight{.year = 2001, .month = 1, .day = 3};
  const esql::Tsqldatetime ten{.year = 2001, .month = 1, .day = 3, .hour = 10};
  EXPECT_EQ(Select("select id from people where born = ?", {midnight}), "1");
  EXPECT_EQ(Select("select born = :t, born < :t from people where id = 1", {ten}), "0,1");
  // The cast leaves a time of day, so the date part of the bound value must not take part in the
  // comparison.
  EXPECT_EQ(Select("select \"order\" from sales where cast(at as time) in (?)", {ten}), "4");
  // Compared as text, these would go wrong: '2001-02-03' and a timestamp at midnight are the same
  // moment, and '2001-2-3 9:00' lacks the padding that makes text sort by time. The sale at 10:00
  // is on the same day but must not equal the bare date.
  ExpectRows({{"select \"order\" from sales where at = '2001-02-03'", "3"},
              {"select \"order\" from sales where at between '2001-2-3 9:00' and '2001-02-03T10:00'", "4"},
              {"select \"order\" from sales, people where at = born", "3"},
              {"select \"order\" from sales, people where born between at and '2001-02-03'", "3"},
              {"select \"order\" from sales where at in (select born from people)", "3"},
              {"select case at when '2001-02-03' then 1 else 0 end from sales", "1;0"}});
  // The bound date has to be converted wherever it meets born, also inside a function, a row value
  // or on the left of a subquery.
  for (const char* test : {"born = coalesce(?, born)", "(born, id) >= (?, 1)",
                           "? in (select born from people)", "nullif(born, ?) is null"})
    EXPECT_EQ(Select(std::string("select id from people where id = 1 and ") + test, {midnight}), "1") << test;
  // Text that cannot be read as a date fails the statement instead of being compared character by
  // character.
  for (const char* test : {"born < '31/12/1999'", "born > '20010101'", "born = '10:00'"})
    EXPECT_EQ(Select(std::string("select id from people where ") + test), Failed(Code::Conversion)) << test;
  // A like pattern is matched against the date's text and need not be a date itself.
  EXPECT_EQ(Select("select id from people where born like '2001-%' and id = 1"), "1");
}

TEST_F(Dialect, CharacterColumnsIgnoreCaseAndSortByTheLocale) {
  // The new rows get ids 3 and 4. Bytes C4 and E4 are one letter in upper and lower case, so
  // '\xE4RNI' finds row 4. By byte value that name would sort last and Carl would precede bob. The
  // column declared collate binary keeps telling 'a' from 'A'.
  Given({"alter table people add code char(2) collate binary", "alter table people add town varchar(9)",
         "insert into people(name, code, town) values ('Carl', 'a', 'Rome'), ('\xC4rni', 'A', 'ROME')"});
  ExpectRows({{"select name from people order by name", "Ann;\xC4rni;bob;Carl"},
              {"select id from people where name = 'BOB' or name = '\xE4RNI'", "2;4"},
              {"select sum(code = 'a'), sum(town = 'rome') from people", "1,2"}});
}

TEST_F(Dialect, AutoincrementKeysKeepTheirTypeAndNeverComeBack) {
  // SQLite accepts its own autoincrement on an INTEGER PRIMARY KEY, yet the described type must
  // stay bigint and not nullable, even in the last form, which declares no key.
  for (const std::string columns :
       {"k bigint default autoincrement primary key, v int",
        "k bigint primary key default autoincrement, v int",
        "k bigint not null default autoincrement, v int, constraint pk primary key (k)",
        "k bigint default autoincrement, v int"}) {
    // Deleting the highest key before the next insert is the point: a plain rowid would hand out 2
    // again, while the expected key is 3. Dropping the table first restarts the numbering for each
    // form.
    Given({"drop table if exists a", "create table a(" + columns + ")", "insert into a(v) values (0), (0)",
           "delete from a where k = 2", "insert into a default values"});
    EXPECT_EQ(Select("select k from a"), "1;3") << columns;
    EXPECT_EQ(Described("select k from a"), "k 608 8") << columns;
  }
  EXPECT_EQ(Execute("create table b(k int primary key, n int default autoincrement)"), Code::NotSupported);
  // This reuses the name b, so the refused create above must have left no table. After 255 the
  // next key would be 256, beyond tinyint, and the insert fails.
  Given({"create table b(k tinyint default autoincrement)", "insert into b values (255)"});
  EXPECT_EQ(Execute("insert into b default values"), Code::Constraint);
}

TEST_F(Dialect, DefinitionsTakeTheDialectToo) {
  Given(
      {"create table dba.notes(code char(2) primary key, who int references dba.people(id) on delete set "
       "default,"
       " text varchar(6) check (text + tail <> 'no!') default 'a', tail char default '!', whole varchar(7) "
       "as (text + tail),"
       " day date default current_timestamp, since timestamp default '2001-02-03', unique (who, text))",
       "create unique index if not exists by_text on dba.notes(text + tail desc) where who > 1",
       "create trigger copy after insert on dba.notes when new.who = 2 begin"
       " update dba.people set nick = if new.text = 'a' then new.text + '?' else new.text endif where id = "
       "new.who; end",
       "insert into notes(code, who) values ('x', 2)"});
  // The single insert relies on every default: text 'a' and tail '!' give whole "a!", day keeps
  // just the 10 characters of a date from current_timestamp, and the trigger sets nick to 'a' +
  // '?'.
  ExpectRows(
      {{"select whole, length(day), nick from notes, people p where p.id = who and since = '2001-02-03'",
        "a!,10,a?"}});
  // 'no' plus the default tail is 'no!', which the check forbids.
  EXPECT_EQ(Execute("insert into notes(code, text) values ('y', 'no')"), Code::Constraint);
  EXPECT_EQ(Execute("insert into notes(code, who, text) values ('y', 9, 'b')"), Code::ForeignKey);
  // 'longer' fits text, and with '!' it fits whole at exactly 7, but the trigger copies its 6
  // characters into nick, an nvarchar(5).
  EXPECT_EQ(Execute("insert into notes(code, who, text) values ('y', 2, 'longer')"), Code::TooLong)
      << "in the trigger";
  // The key ignores case, so 'X' collides with 'x'. The null who keeps the other unique rules out
  // of play. Plain SQLite would accept the null key tried next.
  EXPECT_EQ(Execute("insert into notes(code) values ('X')"), Code::NotUnique);
  EXPECT_EQ(Execute("insert into notes(code) values (null)"), Code::NotNull);
}

TEST_F(Dialect, ADefaultIsConvertedLikeAnyOtherValue) {
  // Defaults take the column's type: -1.26 becomes -1.3 with one decimal, and 0x10 becomes the
  // text 16. The added column g also fills the existing row, with 2.5 rounded to 3.
  Given(
      {"create table d(a decimal(4,1) default -1.26, b varchar(4) default 0x10, c bit default true,"
       " d binary(2) default 'ab', e char(2) default \"no\", f double default.1)",
       "insert into d default values", "alter table d add g decimal(3,0) not null default 2.5"});
  EXPECT_EQ(Select("select * from d where d = x'6162'"), "-1.3,16,1,ab,no,0.1,3");
  // A bad default is reported when the table is created, not at the first insert. The bigint case
  // is 2^53 + 1, which a double cannot hold exactly. A number is measured as text, so 12 is too
  // long for char(1).
  for (const auto& [column, code] : std::initializer_list<std::pair<std::string, int>>{
           {"tinyint default 256", Code::Conversion},
           {"bit default -1", Code::Conversion},
           {"int default 1.5", Code::Conversion},
           {"bigint default '9007199254740993.0'", Code::Conversion},
           {"timestamp default timestamp", Code::Conversion},
           {"char(1) default 'ab'", Code::TooLong},
           {"char(1) default 12", Code::TooLong},
           {"binary(1) default x'0102'", Code::TooLong}})
    EXPECT_EQ(Execute("create table bad(a " + column + ")"), code) << column;
}

TEST_F(Dialect, ATableMadeFromAQueryHasItsTypes) {
  Given({"create table a(k bigint, n nvarchar(3), d date, m decimal(2,1))",
         "insert into a values (5000000000, 'x' || char(945), '2001-02-03', 9.5)"});
  // The unqualified a in the query is still the main table, because the temporary one does not
  // exist yet. Afterwards both exist, so the checks name temp or main explicitly.
  EXPECT_EQ(Execute("create temp table a as select *, m * 20 as more from a where k > ?", {1}), 0);
  EXPECT_EQ(Execute("create table if not exists dba.a as select * from main.a"), 0);
  EXPECT_EQ(Described("select k, n, d, m from temp.a"), Described("select * from main.a"));
  // Characters 913 and 945 are the capital and small Greek alpha, so the match shows that the
  // copied column still ignores case beyond ASCII.
  EXPECT_EQ(Select("select * from temp.a where n = 'X' || char(913)"),
            "5000000000,x\u03B1,2001-2-3 0:0:0.0,9.5,190");
  EXPECT_EQ(Select("select count(*) from main.a"), "1");
  // The value has two characters and fails while the table is being filled; the next line checks
  // that no partly made b remains.
  EXPECT_EQ(Execute("create table b as select cast(n as char(1)) c from a"), Code::TooLong);
  EXPECT_EQ(Select("select * from b"), Failed(Code::NotFound));
}

TEST_F(Dialect, ACastToUnicodeTextCountsItsCharacters) {
  // Each of these Greek letters takes two bytes in UTF-8, so counting bytes would reject a value
  // that has just two characters.
  Given({"create table w(w nvarchar(2))", "insert into w values (char(955) || char(972))"});
  EXPECT_EQ(Select("select cast(w as nchar(2)), cast(w as nvarchar(3)), cast(w as long nvarchar) from w"),
            "\u03BB\u03CC,\u03BB\u03CC,\u03BB\u03CC");
  // A value that does not fit is refused rather than cut short, also when the cast appears in a
  // condition.
  for (const char* sql :
       {"select cast(w as nchar(1)) from w", "select cast(w as nvarchar(1)) from w",
        "select count(*) from w where cast(w as nchar(1)) = w", "select cast(12 as nchar(1))"})
    EXPECT_EQ(Select(sql), Failed(Code::TooLong)) << sql;
}

TEST_F(Dialect, TablesMadeByOtherToolsKeepTheirDeclaredTypes) {
  // Plain SQLite does not enforce declared types, so each row can hold one value that its column
  // should not: a number beyond four bytes, four characters in varchar(3), text in an integer
  // column, and a Greek letter in a varchar.
  ASSERT_EQ(
      PlainSqlite(
          PathOf("test.db"),
          "create table plain(a INTEGER, b varchar(3), c, d mediumint, e double precision, f blob);"
          "insert into plain(a, b) values (5000000000, 'abc'), (1, 'abcd'), ('x', 'abc'), (1, '\u03B1');"),
      "");
  EXPECT_EQ(Described("select * from plain"),
            "a 496 4?, b 448 3?, c 456 32767?, d 608 8?, e 480 8?, f 528 32767?");
  Statement query(client, "select a, b from plain");
  query.Open();
  // Each row fails on its own, and the cursor can still move on to the next.
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(query.Row(row), Failed(Code::Conversion)) << row;
  // SQLite does not resolve a view's tables on creation, so two views can refer to each other.
  // Selecting from one must end in an error instead of endless expansion.
  PlainSqlite(PathOf("test.db"), "create view x as select * from y; create view y as select * from x");
  EXPECT_EQ(Select("select * from x"), Failed(Code::Syntax));
  // The declared length does bind writes made through the client, although the other tool could
  // store the same text.
  EXPECT_EQ(Execute("update plain set b = 'abcd'"), Code::TooLong);
}

}  // namespace
}  // namespace test
