/*
 * Exercises cursors through the Statement helper, which opens them, moves them and gives each
 * fetched row, or the failure, as text. The tests cover four things: moving about in results of
 * any size, which are read partly at opening and partly later; which version of a row a fetch
 * gives; changes made through the cursor's current row; and what happens when reading, memory or
 * the temporary file fails. Each fixture adds to the small table t that Cursor creates. Several
 * expectations depend on the current position, which a block fetch leaves on its last row and a
 * failed read of a column or a descriptor error does not move.
 */
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tests/embedded/PlainSqlite.h"
#include "tests/embedded/Statement.h"

#ifdef __SANITIZE_ADDRESS__
/// The address sanitizer's own count, as it takes the place of the allocator.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace test {
namespace {

using esql::FetchOp;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Failures are compared as text, just like rows, so one string can stand for either outcome of a
// fetch.
const std::string kNoRow = Failed(Code::NoRow);

class Cursor : public SqlTest {
 protected:
  Cursor() {
    // The ids run from 1 to 3 and are autoincremented, so a row inserted without an id gets 4,
    // even after row 3 has been deleted.
    Given(
        {"create table t(id integer default autoincrement primary key, name varchar(5) default 'none', n "
         "int)",
         "insert into t values (1, 'a', 10), (2, 'b', 20), (3, 'c', 30)"});
  }

  /// A committed change by another connection.
  void Meanwhile(const std::string& sql) {
    // The client lives only for this call, so it holds no lock or snapshot afterwards.
    Client other;
    other.Open();
    ASSERT_EQ(other.Execute(sql), 0) << other.GetMessage();
    ASSERT_EQ(other.Commit(), 0);
  }
};

TEST_F(Cursor, RandomMovesAgreeWithAPlainVector) {
  // The fixed seed repeats the same moves on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  const auto pick = [&](int least, int most) { return std::uniform_int_distribution(least, most)(random); };
  // The columns are a number that outgrows 32 bits, a text of 1 to 300 characters and a value that
  // is NULL for every third row. The outer condition makes an empty result possible, as the
  // recursion gives its first row even for n = 0. Both spellings, :n and :N, take the one value
  // that Open passes.
  Statement query(
      client,
      "with recursive c(i) as (select 1 union all select i + 1 from c where i < :n)"
      " select i * i * i * i, cast(printf('%.*c', 1 + i % 300, 'x') as varchar(300)), nullif(i % 3, 0) / 2.0"
      " from c where i <= :N");
  namespace Option = esql::CursorOption;
  const std::uint16_t kinds[] = {Option::Updatable, Option::ReadOnly, Option::ReadOnly | Option::NoScroll};
  for (const std::uint16_t options : kinds) {
    for (const int size : {0, 1, 16, 17, 40, 30'000}) {
      SCOPED_TRACE(std::to_string(size) + " rows, options " + std::to_string(options));
      std::vector<std::string> rows;
      for (std::int64_t i = 1; i <= size; ++i)
        rows.push_back(std::to_string(i * i * i * i) + "," + std::string(1 + i % 300, 'x') +
                       (i % 3 == 0   ? ",NULL"
                        : i % 3 == 1 ? ",0.5"
                                     : ",1"));
      ASSERT_EQ(query.Open({size}, options), 0);
      // A result that is still being read counts the rows read so far, as an estimate.
      if (size <= 40) {
        ASSERT_EQ(client.GetCount(), size);
      } else {
        ASSERT_TRUE(client.GetCount() < 0 && -client.GetCount() < size) << client.GetCount();
      }

      for (int move = 0, position = 0; move < 400; ++move) {
        // Another statement of the connection reads the rest of the rows first.
        if (move == 300) {
          ASSERT_EQ(Select("select 1"), "1");
        }
        const bool relative = pick(0, 2) > 0;
        // Absolute offsets go up to two rows past either end, so that moves off the result are
        // tried as well.
        const int offset = relative ? pick(-6, 6) : pick(-size - 2, size + 2);
        const int block = pick(1, 5);
        // The row that the move should reach, counted from 1. A negative absolute offset counts
        // from the end: with 17 rows, -1 gives 17 + 1 - 1 = 17.
        const int first = offset + (relative ? position : offset < 0 ? size + 1 : 0);
        std::string expected = kNoRow;
        // A move off the result leaves the cursor before the first row (0) or after the last (size
        // + 1), and the next relative move starts there. On a hit the loop below takes it to the
        // block's last row: with 16 rows, first = 15 and block = 4, rows 15 and 16 are expected
        // and the position ends at 16.
        position = std::clamp(first, 0, size + 1);
        if (first >= 1 && first <= size)
          for (expected = rows[first - 1]; position < std::min(first + block - 1, size); ++position)
            expected += ";" + rows[position];
        ASSERT_EQ(query.Fetch(relative ? FetchOp::Relative : FetchOp::Absolute, offset, block), expected);
      }
    }
  }
}

// The first row of a result is read where its store starts, unless it was too long to start there.
TEST_F(Cursor, GivesItsFirstRowsWholeWhateverTheFirstRowOfTheRunBeforeWas) {
  Statement query(client, "select cast(printf('%.*c', :n, 'y') as varchar(6000)), 2 union all select 'b', 3");
  // Long and short first rows alternate, so each run follows one whose first row had another
  // length. Each length is opened twice, once to read row by row and once to read both rows as a
  // block.
  for (const int length : {6000, 1, 5000, 4094, 3}) {
    SCOPED_TRACE(length);
    ASSERT_EQ(query.Open({length}, esql::CursorOption::ReadOnly), 0);
    EXPECT_EQ(query.Next(), std::string(length, 'y') + ",2");
    EXPECT_EQ(query.Next(), "b,3");
    ASSERT_EQ(query.Open({length}, esql::CursorOption::ReadOnly), 0);
    EXPECT_EQ(query.Fetch(FetchOp::Absolute, 1, 2), std::string(length, 'y') + ",2;b,3");
  }
}

// A query that reads one row at most, as by its key, ends with that row; one that may give more reads on.
TEST_F(Cursor, GivesEveryRowOfAQueryByKeyAndOfOneThatOnlyLooksLikeIt) {
  // Every id comes twice from this view, although id is the key of the table beneath it.
  Given({"create view twice as select id, name from t union all select id, name from t"});
  const struct {
    const char* sql;
    Hosts keys;
    const char* rows;
  } cases[] = {
      {"select id, name from t where id = ?", {2}, "2,b"},
      {"select id, name from t where id = ?", {7}, ""},
      {"select name from t where id = ? union all select name from t where id = ?", {1, 3}, "a;c"},
      {"select name from t where id = ? or id = ?", {1, 3}, "a;c"},
      {"select name from t where id >= ?", {2}, "b;c"},
      {"select n from t where id = ? group by n", {3}, "30"},
      {"select ?, 'x'", {5}, "5,x"},
      // By the key of a table that a view, a with clause or a join gives more than once.
      {"select name from twice where id = ?", {2}, "b;b"},
      {"with c as (select id, name from t union all select id, name from t) select name from c where id = ?",
       {2},
       "b;b"},
      {"select a.name from t a, t b where a.id = ? and b.id >= ?", {1, 2}, "a;a"},
      {"select name from t where id >= ? limit ? offset ?", {1, 2, 1}, "b;c"},
  };
  namespace Option = esql::CursorOption;
  for (const auto& [sql, keys, rows] : cases) {
    SCOPED_TRACE(sql);
    Statement query(client, sql);
    // The runs after the first are of the program that it compiled, which the second looks at.
    for (const std::uint16_t options : {Option::ReadOnly, Option::Updatable, Option::ReadOnly}) {
      ASSERT_EQ(query.Open(keys, options), 0);
      // The expected number of rows is that of the semicolons plus one, or 0 for an empty string:
      // "b;c" gives 2.
      EXPECT_EQ(client.GetCount(), std::ranges::count(std::string_view(rows), ';') + (*rows ? 1 : 0));
      EXPECT_EQ(query.Rest(), rows);
    }
  }
}

// The next run of a query by key follows a table that another connection has made anew without its key.
TEST_F(Cursor, AQueryByKeyGivesEveryRowOnceTheKeyIsGone) {
  // Prepared only once, so the later runs have to notice by themselves that the table was
  // replaced.
  Statement query(client, "select name from t where id = ?");
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(query.Open({2}, esql::CursorOption::ReadOnly), 0);
    EXPECT_EQ(query.Rest(), "b");
  }
  Meanwhile("drop table t");
  Meanwhile("create table t(id int, name varchar(5))");
  Meanwhile("insert into t values (2, 'b'), (2, 'd')");
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(query.Open({2}, esql::CursorOption::ReadOnly), 0);
    EXPECT_EQ(query.Rest(), "b;d");
  }
}

/// More rows than a cursor reads when it opens.
class LongCursor : public Cursor {
 protected:
  LongCursor() {
    Given({"create table u(id integer primary key, n int)",
           "insert into u with recursive c(i) as (select 1 union all select i + 1 from c where i < 1000) "
           "select i, i from c"});
  }

  /// The values of n from the cursor's next row on.
  static std::string Rest(Statement& query) {
    std::string rows;
    // Only kNoRow ends the loop, so the query must be one that comes to its end without an error.
    for (std::string row; (row = query.Next()) != kNoRow;) rows += (rows.empty() ? "" : ";") + row;
    return rows;
  }

  static std::string Numbers(int first, int last, int factor = 1) {
    std::string numbers;
    // Numbers(2, 4) gives "2;3;4", in the form in which Rest joins its rows.
    for (int i = first; i <= last; ++i) numbers += (i > first ? ";" : "") + std::to_string(i * factor);
    return numbers;
  }
};

TEST_F(LongCursor, AQueryWithoutEndOpensAndGivesItsRowsUntilItIsStopped) {
  Statement query(client, "with recursive c(i) as (select 1 union all select i + 1 from c) select i from c");
  // Opening reads only the first rows, or it would never return for this query.
  ASSERT_EQ(query.Open({}, esql::CursorOption::ReadOnly), 0);
  EXPECT_LT(client.GetCount(), 0) << "an estimate";
  EXPECT_EQ(query.Fetch(FetchOp::Absolute, 5000, 2), "5000;5001");
  // The block before left the cursor on row 5001, and 5001 - 4999 = 2.
  EXPECT_EQ(query.Fetch(FetchOp::Relative, -4999), "2");

  // Another statement waits for the rest of the rows, until it is cancelled.
  {
    // The cancel comes from another thread once the statement is waiting. The jthread is joined at
    // the end of the block, before the client is used again.
    const std::jthread cancel = client.OnceWaiting([&] { ENTRY(db_cancel_request)(&client.sqlca); });
    EXPECT_EQ(client.Execute("select 1"), Code::Interrupted);
  }
  EXPECT_EQ(client.Execute("select 1"), Code::Ok);
  EXPECT_EQ(query.Row(5001), "5001") << "the rows read before stay";
  // Counting from the end needs the whole result, and the reading was broken off for good. Only a
  // new Open starts it again.
  EXPECT_EQ(query.Fetch(FetchOp::Absolute, -1), Failed(Code::CursorState)) << "the rest is lost";
  EXPECT_THAT(client.GetMessage(), HasSubstr("open it again"));
  ASSERT_EQ(query.Open({}, esql::CursorOption::ReadOnly), 0);
  EXPECT_EQ(query.Next(), "1");

  Client other;
  other.Open();
  {
    // Here the fetch itself would read for ever, and stopping the engine from another connection
    // has to end it. The client is then no longer connected, as the commit shows.
    const std::jthread stop = client.OnceWaiting([&] { other.Call(ENTRY(db_stop_engine), ""); });
    EXPECT_EQ(query.Fetch(FetchOp::Absolute, -1), Failed(Code::ConnectionTerminated));
  }
  EXPECT_EQ(client.Commit(), Code::NotConnected);
}

TEST_F(LongCursor, SeesTheRowsAsTheyWereWhenItOpenedWhileOthersWriteWithoutWaiting) {
  Statement query(client, "select n from u order by id");
  Statement count(client, "select count(*), min(n) from u");
  ASSERT_EQ(query.Open({}, esql::CursorOption::ReadOnly), 0);
  EXPECT_EQ(query.Next(), "1");
  Client other;
  other.Open();
  // Without any patience for locks, the writes below would fail at once if the open cursor stood
  // in their way.
  other.SetOption("lock_timeout", "0");
  ASSERT_EQ(other.Execute("update u set n = -n"), 0);
  ASSERT_EQ(other.Execute("delete from u where id > 500"), 0);
  ASSERT_EQ(other.Commit(), 0);

  EXPECT_EQ(query.Fetch(FetchOp::Relative, 1, 3), "2;3;4");
  ASSERT_EQ(count.Open({}, esql::CursorOption::ReadOnly), 0);
  // The delete left the ids 1 to 500 and the update made their numbers negative: 500 rows, the
  // least being -500.
  EXPECT_EQ(count.Next(), "500,-500") << "a new query sees what is committed";
  EXPECT_EQ(Rest(query), Numbers(5, 1000));
  EXPECT_EQ(query.Fetch(FetchOp::Absolute, -2, 2), "999;1000");
}

TEST_F(LongCursor, ItsConnectionsOwnChangesAreMadeOnceItHasReadItsRows) {
  Statement edit(client, "select n from u order by id");
  Statement view(client, "select n from u order by id");
  ASSERT_EQ(edit.Open(), 0);
  ASSERT_EQ(view.Open({}, esql::CursorOption::ReadOnly), 0);
  EXPECT_EQ(edit.Row(900), "900");
  EXPECT_EQ(view.Row(1), "1");
  EXPECT_EQ(edit.Update({7}), 0);
  EXPECT_EQ(edit.Again(), "7");
  // Before this update changes the table, both cursors read their remaining rows. Without that,
  // they would go on with numbers multiplied by ten.
  EXPECT_EQ(client.Execute("update u set n = 10 * n"), 0);

  // The rows after 900 are as they were at opening. Only fetching a row again, as with the 7
  // above, looks at the table.
  EXPECT_EQ(Rest(edit), Numbers(901, 1000));
  EXPECT_EQ(Rest(view), Numbers(2, 1000));
  Statement inside(client, "select n from u where id > 997 order by id");
  ASSERT_EQ(inside.Open({}, esql::CursorOption::ReadOnly), 0);
  // A cursor opened after the update sees the transaction's own changes before they are committed:
  // 998 * 10 = 9980.
  EXPECT_EQ(Rest(inside), "9980;9990;10000");
  EXPECT_EQ(client.Rollback(), 0);
  // The rollback restores 1 to 1000, whose sum is 1000 * 1001 / 2 = 500500.
  EXPECT_EQ(Select("select sum(n) from u"), "500500");
}

TEST_F(LongCursor, AQueryThatFailsOnAFarRowFailsOnlyItsOwnFetches) {
  // The argument of abs is the least 64-bit integer, which has no positive counterpart, so SQLite
  // reports an overflow. The case expression evaluates it for row 700 alone.
  const std::string failing =
      "select case when id = 700 then abs(-9223372036854775807 - 1) else n end from u order by id";
  Statement view(client, failing);
  Statement edit(client, failing);
  ASSERT_EQ(view.Open({}, esql::CursorOption::ReadOnly), 0);
  ASSERT_EQ(edit.Open(), 0);
  EXPECT_EQ(view.Next(), "1");
  EXPECT_EQ(edit.Next(), "1");

  // Each of these reads both cursors to their ends first, and the first time the reading fails.
  EXPECT_EQ(edit.Again(), "1");
  // The update has to succeed although the reading ahead that it causes fails: that error belongs
  // to the cursors, not to this statement.
  EXPECT_EQ(client.Execute("update u set n = 2 * n where id = 1"), 0) << client.GetMessage();
  EXPECT_EQ(Select("select n from u where id = 1"), "2");

  for (Statement* query : {&view, &edit}) {
    EXPECT_EQ(query->Row(699), "699") << "the rows read before stay";
    // The state is an error of the cursor by now, but the message still tells the query's own
    // reason.
    EXPECT_EQ(query->Row(700), Failed(Code::CursorState));
    EXPECT_THAT(client.GetMessage(), HasSubstr("overflow"));
  }
}

TEST_F(LongCursor, AQueryThatFailsOnAFarRowGivesEveryRowBeforeItAndFailsTheFetchThatNeedsIt) {
  Statement view(
      client, "select case when id = 700 then abs(-9223372036854775807 - 1) else n end from u order by id");
  for (const int block : {1, 25}) {
    SCOPED_TRACE(std::to_string(block) + " rows a fetch");
    ASSERT_EQ(view.Open({}, esql::CursorOption::ReadOnly), 0);
    std::string rows;
    // The comma makes the loop fetch first and then look at sqlcode. With blocks of 25, 27 full
    // fetches give 675 rows and the next gives the remaining 24, up to row 699, without an error.
    for (std::string got; (got = view.Fetch(FetchOp::Relative, 1, block)), client.sqlca.sqlcode == 0;)
      rows += (rows.empty() ? "" : ";") + got;
    EXPECT_EQ(rows, Numbers(1, 699));
    // The first fetch that needs row 700 reports the overflow itself, and those after it report
    // the state of the cursor. The code has to be read before the next call replaces it.
    EXPECT_NE(client.sqlca.sqlcode, Code::CursorState) << "the query's own error comes first";
    EXPECT_THAT(client.GetMessage(), HasSubstr("overflow"));
    EXPECT_EQ(view.Fetch(FetchOp::Relative, 1, block), Failed(Code::CursorState));
    EXPECT_EQ(view.Row(699), "699");
  }
}

TEST_F(LongCursor, TheWriteAheadLogShrinksBackOnceALongCursorHasClosed) {
  Given({"create table pages(b long binary)"});
  const auto log = [] { return std::filesystem::file_size(PathOf("test.db-wal")); };
  constexpr std::uintmax_t kLargestIdleLog = 8 << 20;
  Client other;
  other.Open();
  const auto commit = [&](const std::string& sql) {
    ASSERT_EQ(other.Execute(sql), 0) << other.GetMessage();
    ASSERT_EQ(other.Commit(), 0);
  };
  {
    // The result is longer than what is read at opening, so the cursor keeps its snapshot open
    // until the end of this block.
    Statement query(client, "select n from u");
    ASSERT_EQ(query.Open({}, esql::CursorOption::ReadOnly), 0);
    // 120 commits of 100,000 bytes each make 12 MB, well above the limit of 8 MiB.
    for (int i = 0; i < 120; ++i) commit("insert into pages values (randomblob(100000))");
    ASSERT_GT(log(), kLargestIdleLog) << "the open cursor keeps the log from being copied back";
  }
  // With the cursor gone, a few small commits have to be enough to copy the log back and cut the
  // file down.
  for (int i = 0; i < 3; ++i) commit("delete from pages where rowid = " + std::to_string(i + 1));
  EXPECT_LE(log(), kLargestIdleLog);
}

/// A result too large for the memory that a cursor keeps, with rows that tell whether a value has moved.
class SpillingCursor : public Cursor {
 protected:
  // Must agree with the limit written in kQuery. The padded texts alone come to 60,000 * 150 = 9
  // MB.
  static constexpr int kRows = 60'000;
  static constexpr char kQuery[] =
      "with recursive c(i) as (select 1 union all select i + 1 from c where i < 60000)"
      " select i, 10 * i, 100 * i, cast(printf('%0150d', i) as varchar(150)) from c";

  static std::string RowOf(int i) {
    // Row 7 becomes "7,70,700," followed by 149 zeros and a 7. The columns are different multiples
    // of the row number, so a value from another row or column shows.
    std::string padded = std::to_string(i);
    padded.insert(0, 150 - padded.size(), '0');
    return std::to_string(i) + "," + std::to_string(10 * i) + "," + std::to_string(100 * i) + "," + padded;
  }
};

TEST_F(SpillingCursor, AMissingTemporaryFolderEndsTheReadingWithAnErrorAndKeepsTheRowsBefore) {
  Statement query(client, kQuery);
  ASSERT_EQ(query.Open({}, esql::CursorOption::ReadOnly), 0);
  int read = 0;
  {
    // Set only after opening, so the folder is missed while rows are being read. It is restored at
    // the end of the block.
    const ScopedVariable missing("TMPDIR", PathOf("missing"));
    while (query.Next() == RowOf(read + 1)) ++read;
    EXPECT_EQ(client.sqlca.sqlcode, Code::FileError) << client.GetMessage();
    EXPECT_THAT(client.GetMessage(), HasSubstr("temporary file"));
    // Many rows fit into memory before the folder is needed, but not all of them.
    ASSERT_GT(read, 1000);
    ASSERT_LT(read, kRows);
    EXPECT_EQ(Select("select 1"), "1") << "the connection goes on";
  }
  // The failure sticks to this run of the query, even though the folder is back. Only opening it
  // again reads on.
  EXPECT_EQ(query.Row(read + 1), Failed(Code::CursorState));
  EXPECT_EQ(query.Row(1), RowOf(1));
  EXPECT_EQ(query.Row(read), RowOf(read));
  ASSERT_EQ(query.Open({}, esql::CursorOption::ReadOnly), 0);
  EXPECT_EQ(query.Row(kRows), RowOf(kRows)) << "with the folder back";
}

TEST_F(SpillingCursor, ACursorThatCannotMoveBackNeedsNoTemporaryFile) {
  const ScopedVariable missing("TMPDIR", PathOf("missing"));
  Statement query(client, kQuery);
  ASSERT_EQ(query.Open({}, esql::CursorOption::ReadOnly | esql::CursorOption::NoScroll), 0);
  for (int i = 1; i <= kRows; ++i) ASSERT_EQ(query.Next(), RowOf(i));
  EXPECT_EQ(query.Next(), kNoRow);
  // The cursor stands after the last row, yet it can still go back a little, among the rows not
  // yet dropped. Row 1 was dropped and never written anywhere.
  EXPECT_EQ(query.Row(kRows - 5), RowOf(kRows - 5)) << "the latest rows are at hand";
  EXPECT_EQ(query.Row(1), Failed(Code::CursorState));
  EXPECT_THAT(client.GetMessage(), HasSubstr("forward"));
}

TEST_F(SpillingCursor, ATemporaryFileThatAnEndedProcessLeftIsRemoved) {
  namespace fs = std::filesystem;
  fs::create_directory(PathOf("tmp"));
  // Named like a file of rows, but no process holds it, unlike those of running cursors. The
  // second file has another prefix and must stay.
  std::ofstream(PathOf("tmp/kestrune-rows-Ab3dEf")) << "left";
  std::ofstream(PathOf("tmp/kestrune-other")) << "kept";
  const ScopedVariable folder("TMPDIR", PathOf("tmp"));
  Statement query(client, kQuery);
  ASSERT_EQ(query.Open({}, esql::CursorOption::ReadOnly), 0);
  // Going to the last row makes the result outgrow memory, so that the temporary file comes into
  // use.
  EXPECT_EQ(query.Row(kRows), RowOf(kRows));
  EXPECT_EQ(query.Row(1), RowOf(1)) << "back from the file";
  EXPECT_FALSE(fs::exists(PathOf("tmp/kestrune-rows-Ab3dEf")));
  EXPECT_TRUE(fs::exists(PathOf("tmp/kestrune-other")));
}

/// The temporary file that the cursors of this process keep their older rows in.
int TemporaryFileIn(const std::string& folder) {
  namespace fs = std::filesystem;
  // Each entry links to an open file. This also finds a file whose name has already been removed,
  // since Linux keeps the old path in the link and adds a suffix, hence the comparison of the
  // beginning only.
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    // Takes the error for a descriptor whose link cannot be read, which would otherwise throw. The
    // path is then empty and does not match.
    std::error_code unreadable;
    if (fs::read_symlink(entry.path(), unreadable).string().starts_with(folder + "/"))
      return std::stoi(entry.path().filename().string());
  }
  return -1;
}

TEST_F(SpillingCursor, RowsThatCannotComeBackFromTheTemporaryFileFailEveryFetchThatNeedsThem) {
  namespace fs = std::filesystem;
  fs::create_directory(PathOf("tmp"));
  const ScopedVariable folder("TMPDIR", PathOf("tmp"));
  Statement query(client, kQuery);
  ASSERT_EQ(query.Open({}, esql::CursorOption::ReadOnly), 0);
  ASSERT_EQ(query.Row(kRows), RowOf(kRows));
  // An early row comes back from the file with those around it; then the file loses them all.
  ASSERT_EQ(query.Row(30), RowOf(30));
  const int file = TemporaryFileIn(PathOf("tmp"));
  ASSERT_GE(file, 0);
  // Empties the file through the cursor's own descriptor, as if the disk had lost it.
  ASSERT_EQ(ftruncate(file, 0), 0);

  // Goes on from row 30. The rows that came back along with it are still in memory, and the first
  // one beyond them has to fail.
  int read = 30;
  while (query.Next() == RowOf(read + 1)) ++read;
  EXPECT_EQ(client.sqlca.sqlcode, Code::FileError) << client.GetMessage();
  ASSERT_LT(read, 10'000) << "the rows of a later part of the file";
  for (int again = 0; again < 3; ++again) {
    // A repeated fetch must not pass over the lost rows or turn into another error.
    EXPECT_EQ(query.Next(), Failed(Code::FileError)) << "a fetch again, " << again;
  }
  EXPECT_EQ(query.Row(kRows), RowOf(kRows)) << "the latest rows are in memory";
}

/// The bytes that this process has allocated and not yet freed.
std::size_t HeapInUse() {
#ifdef __SANITIZE_ADDRESS__
  return __sanitizer_get_current_allocated_bytes();
#else
  // Large blocks are mapped on their own and are not counted among the arena's bytes, so both
  // figures are needed.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

TEST_F(Cursor, ReadingOnHoldsNoMoreMemoryForMoreRows) {
  Statement query(
      client, "with recursive c(i) as (select 1 union all select i + 1 from c where i < :n) select i from c");
  const auto heldAfter = [&](int rows) {
    EXPECT_EQ(query.Open({rows}, esql::CursorOption::ReadOnly), 0);
    EXPECT_EQ(query.Row(rows), std::to_string(rows));
    // As a signed type, so that a run that ends with less memory than the one before gives a
    // negative difference and not a huge one.
    return static_cast<double>(HeapInUse());
  };
  // A first run whose figure is not used, so that what is allocated once does not count as growth.
  heldAfter(1000);
  const double fewer = heldAfter(1'000'000);
  const double more = heldAfter(4'000'000);
  // Three million more rows may cost at most 256 KiB, so the older rows must not pile up on the
  // heap.
  EXPECT_LT(more - fewer, 256 << 10) << "bytes";
}

TEST_F(LongCursor, ARowThatIsFetchedAgainIsTheTablesLatest) {
  Statement edit(client, "select n from u order by id");
  ASSERT_EQ(edit.Open(), 0);
  EXPECT_EQ(edit.Next(), "1");
  Meanwhile("update u set n = -n");
  EXPECT_EQ(edit.Again(), "-1");
  // The other rows still come as they were at opening, though the table now has them all negative.
  EXPECT_EQ(Rest(edit), Numbers(2, 1000));
}

TEST_F(Cursor, KeepsItsRowsUntilTheCurrentOneIsFetchedAgain) {
  Statement edit(client, "select name, n * :factor from t where n < :most order by 1");
  Statement view(client, "select name from t");
  // The values go to :factor and :most in the order in which the query names them.
  edit.Open({2, 100});
  view.Open({}, esql::CursorOption::ReadOnly);
  EXPECT_EQ(edit.Next(), "a,20");
  EXPECT_EQ(view.Next(), "a");
  client.Commit();
  client.Rollback();
  Meanwhile("update t set name = 'new', n = 500");
  Meanwhile("delete from t where id = 2");

  EXPECT_EQ(view.Again(), "a");
  // The row is found by its identity and not by the query's condition: 500 is no longer below 100,
  // but the row still comes, computed anew as 500 * 2.
  EXPECT_EQ(edit.Again(), "new,1000");
  // Row 2 has been deleted, but moving gives the rows as they were read. Only fetching it again,
  // or changing it, discovers that it is gone.
  EXPECT_EQ(edit.Next(), "b,40");
  EXPECT_EQ(edit.Again(), kNoRow);
  EXPECT_EQ(edit.Update({"x", {}}), Code::NoRow);
  EXPECT_EQ(edit.Delete(), Code::NoRow);
  EXPECT_EQ(edit.Next(), "c,60");
  // Fetching again replaced the cursor's copy of row 1, so that is what it gives from now on. The
  // deleted b keeps its old values.
  EXPECT_EQ(edit.Fetch(FetchOp::Absolute, 1, 3), "new,1000;b,40;c,60");
  EXPECT_EQ(Select("select id, name from t"), "1,new;3,new");
}

TEST_F(Cursor, UpdatesAndDeletesWhateverTellsTheRowsApart) {
  // A row is told apart by an integer key, by SQLite's hidden row number, by a key of two columns
  // where there is no such number, and by the hidden number even though a column has taken the
  // name rowid.
  for (const std::string definition :
       {"(a integer primary key, b varchar(5))", "(a int, b varchar(5))",
        "(a int, b varchar(5), primary key (b, a)) without rowid", "(a int, b varchar(5), rowid int)"}) {
    SCOPED_TRACE(definition);
    Given({"drop table if exists u", "create table u" + definition,
           "insert into u(a, b) values (1, 'x'), (2, 'x'), (3, 'y')"});
    Statement query(client, "select v.b as label, a + 1, a from dba.u v order by 3");
    query.Open();
    EXPECT_EQ(query.Update({"z", {}, {}}), Code::NoRow) << "before the first row";
    query.Row(2);
    // Empty hosts leave their columns alone. Setting a to 7 changes the key itself in some of
    // these tables, and the next update has to find the row under its new key.
    EXPECT_EQ(query.Update({{}, {}, 7}), 0);
    EXPECT_EQ(query.Update({"z", {}, {}}), 0);
    EXPECT_EQ(query.Update({"too long", {}, {}}), Code::TooLong);
    // a + 1 is computed, so there is no column to store the value in.
    EXPECT_EQ(query.Update({{}, 5, {}}), Code::NotUpdatable);
    query.Row(3);
    EXPECT_EQ(query.Delete(), 0);
    // The cursor shows its own changes, with the computed column following: 7 + 1 = 8.
    EXPECT_EQ(query.Row(2), "z,8,7");
    EXPECT_EQ(Select("select a, b from u order by a"), "1,x;7,z");
  }
}

TEST_F(Cursor, ARowThatItDeletedIsNotTakenForALaterOne) {
  Given({"create table u(a int)", "insert into u values (1)"});
  Statement query(client, "select a from u");
  query.Open();
  query.Next();
  query.Delete();
  // The table is empty, so SQLite gives the new row the number 1 again, the same as that of the
  // deleted one. The number alone would lead the cursor to the wrong row.
  Execute("insert into u values (2)");
  EXPECT_EQ(query.Again(), kNoRow);
  EXPECT_EQ(query.Update({5}), Code::NoRow);
  EXPECT_EQ(query.Delete(), Code::NoRow);
  EXPECT_EQ(Select("select a from u"), "2");
}

TEST_F(Cursor, ARowNumberThatHasPassedToAnotherRowIsNotFollowed) {
  // Two ways for a row number to change hands: after rows 2 and 3 are deleted, new rows take their
  // numbers; or vacuum renumbers a table without a key, so that row 3 may become number 2.
  for (const auto& [removal, handOver] :
       {std::pair{"a > 1", "insert into u values (4, 'x'), (5, 'x')"}, {"a = 2", "vacuum"}}) {
    SCOPED_TRACE(handOver);
    // Created under another name first, so that whatever follows its rows has to survive the
    // renaming.
    Given({"drop table if exists u", "create table first(a int, b char)", "alter table first rename to u",
           "insert into u values (1, 'x'), (2, 'x'), (3, 'x')"});
    Statement query(client, "select b from u");
    query.Open();
    query.Row(1);
    Meanwhile("update u set b = 'y' where a = 1");
    EXPECT_EQ(query.Again(), "y") << "a change is not taken for another row";

    Meanwhile(std::string("delete from u where ") + removal);
    Meanwhile(handOver);
    query.Row(2);
    EXPECT_EQ(query.Update({"z"}), Code::NoRow);
    EXPECT_EQ(query.Delete(), Code::NoRow);
    EXPECT_EQ(query.Again(), kNoRow);
    query.Row(1);
    EXPECT_EQ(query.Update({"z"}), 0);
    // Just the row updated on purpose differs from 'x', so nothing was written to the row that
    // took over the number.
    EXPECT_EQ(Select("select a from u where b <> 'x'"), "1");
  }
}

TEST(PlainFile, ItsTablesWithoutKeysAreWatchedFromTheFirstLogin) {
  // The view without its table and the virtual table must not keep the first login from
  // succeeding.
  ASSERT_EQ(PlainSqlite("test.db",
                        "create table u(a int); insert into u values (1);"
                        "create view broken as select * from gone; create virtual table words using fts4"),
            "");
  Client client;
  client.Open();
  Statement query(client, "select a from u");
  query.Open();
  query.Next();
  PlainSqlite("test.db", "update u set a = 2");
  EXPECT_EQ(query.Again(), "2");
  // The new row gets the number of the deleted one, so the delete must recognise that it is not
  // the row that was fetched.
  PlainSqlite("test.db", "delete from u; insert into u values (3)");
  EXPECT_EQ(query.Delete(), Code::NoRow);
}

TEST_F(Cursor, AnInsertedRowIsCurrentUntilTheNextFetch) {
  Given({"delete from t where id = 3"});
  Statement query(client, "select *, n + 1 from t");
  query.Open();
  query.Next();
  // Empty hosts take the column's default, so id is 4 and name is 'none'. The 99 meant for the
  // computed column is ignored, and 5 + 1 = 6 comes back.
  EXPECT_EQ(query.Insert({{}, {}, 5, 99}), "4,none,5,6");
  EXPECT_EQ(query.Lock(), 0);
  // A nullptr stores NULL, while an empty host leaves the column as it is.
  EXPECT_EQ(query.Update({{}, "mine", nullptr, {}}), 0);
  EXPECT_EQ(query.GetData(2), "mine");
  EXPECT_EQ(query.Insert({1, {}, {}, {}}), Failed(Code::NotUnique));
  EXPECT_EQ(query.Insert({{}, {}, {}, {}}), "5,none,NULL,NULL");
  EXPECT_EQ(query.Delete(), 0);
  // n + 1 would be 2147483648, which no longer fits a 32-bit integer. The row that was just
  // inserted is therefore taken out again, as the last select confirms.
  EXPECT_EQ(query.Insert({{}, {}, INT32_MAX, {}}), Failed(Code::Conversion))
      << "it cannot come back, so it goes";
  // Inserted rows do not move the cursor: it was on row 1, so row 2 is next.
  EXPECT_EQ(query.Next(), "2,b,20,21");
  EXPECT_EQ(query.GetData(2), "b");
  EXPECT_EQ(Select("select * from t"), "1,a,10;2,b,20;4,mine,NULL");
}

/// Whatever ends the transaction in a rollback: a call, a commit that a deferred key refuses, or a trigger.
TEST_F(Cursor, ARollbackTakesBackWhatTheCursorChangedInItsTransactionAndNothingBefore) {
  Given({"create table p(id integer primary key)", "insert into p values (1), (2)",
         "create table k(id integer, parent integer references p deferrable initially deferred)",
         "create trigger refuse before update on t when new.n = 0 begin select raise(rollback, 'no'); end"});
  Statement query(client, "select id, name from t order by id");
  query.Open();
  query.Row(1);
  ASSERT_EQ(query.Update({{}, "kept"}), 0);
  ASSERT_EQ(client.Commit(), 0);
  // A change made outside the cursor is rolled back here. The name that the cursor had changed and
  // committed before must not be undone along with it.
  Execute("update t set n = 5");
  ASSERT_EQ(client.Rollback(), 0);
  EXPECT_EQ(query.Row(1), "1,kept");
  const struct {
    std::string failure;
    std::function<int()> end;
  } cases[] = {{"", [&] { return client.Rollback(); }},
               {Failed(Code::ForeignKey), [&] { return client.Commit(); }},
               {Failed(Code::TransactionLost), [&] {
                  // Setting n to 0 fires the trigger, which rolls back the whole transaction. The
                  // commit that follows has to report that its work is lost, rather than succeed
                  // with nothing.
                  Statement n(client, "select n from t where id = 1");
                  n.Open();
                  n.Next();
                  EXPECT_EQ(n.Update({0}), Code::Constraint);
                  return client.Commit();
                }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    // 99 is not in p, and as the key is deferred, this fails at the commit and not here.
    Execute("insert into k values (1, 99)");
    query.Row(2);
    ASSERT_EQ(query.Update({{}, "lost"}), 0);
    query.Row(3);
    ASSERT_EQ(query.Delete(), 0);
    ASSERT_EQ(query.Insert({9, "new"}), "9,new");
    const int ended = c.end();
    EXPECT_EQ(ended == 0 ? "" : Failed(ended), c.failure);
    EXPECT_EQ(client.Rollback(), 0);
    // The update, the deletion and the insertion must all be undone in the cursor's own rows too,
    // not just in the table.
    EXPECT_EQ(query.Fetch(FetchOp::Absolute, 1, 3), "1,kept;2,b;3,c");
    // Works on row 3, the last of the block. The cursor has to have its identity back, not just
    // its values.
    EXPECT_EQ(query.Delete(), 0);
    ASSERT_EQ(client.Rollback(), 0);
    EXPECT_EQ(Select("select id, name from t"), "1,kept;2,b;3,c");
  }
}

TEST_F(Cursor, AnyQueryOpensAsUpdatableButOnlyOneOverATableChanges) {
  Given({"create view v as select n from t"});
  for (const char* sql :
       {"select a.n from t a join t b on a.id = b.id", "select min(n) from t", "select distinct n from t",
        "select n from t group by n", "select n from t union select 99", "select n from v",
        "select n from (select n from t)", "select sum(n) over (order by id) from t",
        "select 10 from dummy"}) {
    SCOPED_TRACE(sql);
    Statement query(client, sql);
    ASSERT_EQ(query.Open(), 0);
    // Each query has 10 as its first value, so one expectation serves them all.
    EXPECT_EQ(query.Next(), "10");
    EXPECT_EQ(query.Again(), "10");
    EXPECT_EQ(query.Update({1}), Code::NotUpdatable);
    EXPECT_EQ(query.Delete(), Code::NotUpdatable);
    EXPECT_EQ(query.Insert({1}), Failed(Code::NotUpdatable));
  }
  // A subquery among the columns does not matter, as the rows still come from one table. What
  // refuses the first delete is that the cursor was opened as read-only.
  Statement query(client, "select n, (select max(n) from t) from t");
  query.Open({}, esql::CursorOption::ReadOnly);
  query.Next();
  EXPECT_EQ(query.Delete(), Code::NotUpdatable);
  query.Open();
  query.Next();
  EXPECT_EQ(query.Delete(), 0);
}

TEST_F(Cursor, OnlyALockingFetchKeepsOtherWritersOut) {
  Client other;
  other.Open();
  other.SetOption("lock_timeout", "0");
  Statement query(client, "select * from t");
  query.Open();
  query.Next();
  query.Again();
  // Neither the open cursor nor fetching the row again has locked anything.
  EXPECT_EQ(other.Execute("update t set n = 0"), 0);
  other.Commit();
  EXPECT_EQ(query.Lock(), 0);
  // The locking fetch holds other writers off until this connection commits.
  EXPECT_EQ(other.Execute("update t set n = 1"), Code::Locked);
  client.Commit();
  EXPECT_EQ(other.Execute("update t set n = 1"), 0);
}

TEST_F(Cursor, NeverGivesAColumnInThePlaceOfAnother) {
  Statement query(client, "select * from t");
  query.Open();
  query.Next();
  // The table has three columns again afterwards, so a comparison of their number alone would not
  // notice the change.
  Meanwhile("alter table t drop column name");
  Meanwhile("alter table t add other int");
  EXPECT_EQ(query.Again(), Failed(Code::SchemaChanged));
  ASSERT_EQ(query.Open(), 0);
  EXPECT_EQ(query.Next(), Failed(Code::SchemaChanged));
  // Describing the cursor accepts the new columns. The failed fetch before did not move, so the
  // next one gives the first row.
  EXPECT_THAT(query.DescribeCursor(), ElementsAre("id 496 4", "n 496 4?", "other 496 4?"));
  EXPECT_EQ(query.Next(), "1,10,NULL");
  // The statement itself is still described as it was, until it is described again.
  ASSERT_EQ(query.Open(), 0);
  EXPECT_EQ(query.Next(), Failed(Code::SchemaChanged));
  query.Describe();
  ASSERT_EQ(query.Open(), 0);
  EXPECT_EQ(query.Next(), "1,10,NULL");
}

TEST_F(Cursor, TellsItsPlanItsTableAndItsLongNames) {
  // Ten characters longer than the 30 that the ordinary description holds.
  const std::string name(40, 'n');
  Statement query(client, "select n as " + name + " from T where id = 2");
  query.Open();
  const SingleEntry text(esql::Type::String, 128);
  EXPECT_EQ(client.Call(ENTRY(dbpp_explain), query.GetCursor(), 0, text.Get()), 0);
  EXPECT_THAT(text.GetData(), HasSubstr("PRIMARY KEY"));

  // The query is named either by its statement number or by its cursor, with null for the other.
  // The buffer is shared, so each result is copied before the next call.
  const auto names = [&](esql::StatementNumber* number, const char* cursor, esql::Names subject) {
    EXPECT_EQ(client.Call(ENTRY(dbpp_describe_names), nullptr, nullptr, number, cursor, text.Get(),
                          esql::kDescribeLongNames, subject),
              0);
    return std::string(text.GetData());
  };
  EXPECT_THAT(query.Describe(), ElementsAre(name.substr(0, 30) + " 496 4?"));
  EXPECT_EQ(names(&query.number, nullptr, esql::Names::Columns), name);
  // The query says T, but the table's own spelling comes back.
  EXPECT_EQ(names(nullptr, query.GetCursor(), esql::Names::Table), "t");
  EXPECT_EQ(names(nullptr, query.GetCursor(), esql::Names::Columns), name);
}

TEST_F(Cursor, OpensTheStatementThatItWasDeclaredForLast) {
  auto first = std::make_unique<Statement>(client, "select name from t where id = 1");
  auto second = std::make_unique<Statement>(client, "select name from t where id = 2");
  // Copied, because the name has to outlive the statement that it comes from.
  const std::string cursor = first->GetCursor();
  // Five characters, the width of the column name.
  const Descriptor row({"-----"});
  const auto openAndFetch = [&](esql::StatementNumber* declared) {
    // With null the cursor is opened as it was last declared.
    if (declared) {
      EXPECT_EQ(client.Call(ENTRY(dbpp_declare), cursor.c_str(), nullptr, nullptr, declared, 0), 0);
    }
    const int opened =
        client.Call(ENTRY(dbpp_open), cursor.c_str(), nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    if (opened != 0) return Failed(opened);
    EXPECT_EQ(client.Call(ENTRY(dbpp_fetch_array), cursor.c_str(), FetchOp::Relative, 1, row.Get(), nullptr,
                          esql::FetchOption::None, 1),
              0);
    return row.GetValues()[0].ToText();
  };
  EXPECT_EQ(openAndFetch(&first->number), "a");
  EXPECT_EQ(openAndFetch(&second->number), "b");
  EXPECT_EQ(openAndFetch(&first->number), "a");
  EXPECT_EQ(openAndFetch(&second->number), "b");
  // The cursor goes with the statement that it is declared for, and with no other.
  first.reset();
  // The cursor has the first statement's name but was last declared for the second, so it outlives
  // the first.
  EXPECT_EQ(openAndFetch(nullptr), "b");
  second.reset();
  EXPECT_EQ(openAndFetch(nullptr), Failed(Code::UnknownCursor));
}

TEST_F(Cursor, MisuseIsAnError) {
  Statement query(client, "select name from t");
  EXPECT_EQ(query.Next(), Failed(Code::UnknownCursor));
  EXPECT_THAT(client.GetMessage(), HasSubstr(query.GetCursor()));
  query.Open();
  const auto fetch = [&](const Descriptor& descriptor, int rows) {
    return client.Call(ENTRY(dbpp_fetch_array), query.GetCursor(), FetchOp::Relative, 1, descriptor.Get(),
                       nullptr, esql::FetchOption::None, rows);
  };
  // One entry cannot take two rows. The others fail for an entry without a type, a text without
  // room for even one character, and an integer that 'a' cannot be converted to.
  EXPECT_EQ(fetch(Descriptor({"12345"}), 2), Code::BadDescriptor);
  EXPECT_EQ(fetch(Descriptor({Host()}), 1), Code::BadDescriptor);
  EXPECT_EQ(fetch(Descriptor({""}), 1), Code::Conversion) << "a short column is never cut";
  EXPECT_EQ(fetch(Descriptor({0}), 1), Code::Conversion);
  EXPECT_EQ(query.Next(), "a") << "a failed fetch does not move";
  // Columns are counted from 1, and this query has one, so both 0 and 2 are out of range.
  EXPECT_EQ(query.GetData(0), Failed(Code::BadArgument));
  EXPECT_EQ(query.GetData(2), Failed(Code::BadArgument));
  // The name that the call before gave, cut short or made longer, is no cursor's.
  const std::string name = query.GetCursor();
  for (const std::string& other : {name + "0", name.substr(0, name.size() - 1)})
    EXPECT_EQ(client.Call(ENTRY(dbpp_close), other.c_str()), Code::UnknownCursor) << other;
  EXPECT_EQ(client.Call(ENTRY(dbpp_close), query.GetCursor()), 0);
  // A closed cursor is still known and merely not open, unlike the one that had never been opened
  // at the start.
  EXPECT_EQ(query.Next(), Failed(Code::CursorState));
}

}  // namespace
}  // namespace test
