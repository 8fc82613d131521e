/// Fetching in blocks and moving the cursor.

#include <algorithm>
#include <climits>
#include <random>

#include "core/Util.h"
#include "tests/asa/SqlFixture.h"

namespace kestrune {
namespace {

using testing::ElementsAre;
using vcl::Variant;

constexpr char kNumbers[] = "select * from numbers order by id";

enum Move : int { MoveToFirst, MoveToLast, MoveTo, First, Last, Curr, Next, Prev };
constexpr Move kMoves[] = {MoveToFirst, MoveToLast, MoveTo, First, Last, Curr, Next, Next, Prev, Prev, Prev};

class SqlCursor : public test::SqlFixture {
 protected:
  /// The cursor calls since the last time: "array OP OFFSET ROWS" for a block, "move OP OFFSET OPTION" for a
  /// move.
  std::vector<std::string> TakeMoves() {
    std::vector<std::string> moves;
    for (const std::string& call : spy.Calls("dbpp_fetch")) {
      const auto argument = [&](int index) {
        return ZelExtractField(ZelReplaceChar(" )", "", call), ",", index);
      };
      const bool block = call.starts_with("dbpp_fetch_array");
      moves.push_back(vcl::Format(
          "%s %s %s %s", {block ? "array" : "move", argument(2), argument(3), argument(block ? 7 : 6)}));
    }
    spy.Clear();
    return moves;
  }

  /// A column of the old row; Null for NULL.
  vcl::Variant OldField(int field) {
    return sql.GetNullIndicator(sql.GetOldNullsBuffer(), field) ? vcl::Null : sql.GetOldValue(field);
  }

  /// Makes random moves over `rows`, and follows them with an index: -1 is before the first row, and the size
  /// after the last. With `failing`, a client call fails now and then.
  void Wander(const std::vector<int>& rows, std::mt19937& random, bool failing) {
    const int size = static_cast<int>(rows.size());
    int at = -1;
    for (int step = 0; step < 25; ++step) {
      if (failing && random() % 4 == 0) spy.Fail("dbpp_fetch", test::ClientSpy::kError, 1 + random() % 2);
      const Move move = kMoves[random() % std::size(kMoves)];
      const int target = static_cast<int>(random() % (size + 6)) - 3;
      const auto [answer, expected] = [&]() -> std::pair<bool, int> {
        switch (move) {
          case MoveToFirst: return {sql.MoveToFirst(), -1};
          case MoveToLast: return {sql.MoveToLast(), size};
          case MoveTo: return {sql.MoveTo(target), std::clamp(target, -1, size)};
          case First: return {sql.First(), 0};
          case Last: return {sql.Last(), size - 1};
          case Next: return {sql.Next(), std::min(at + 1, size)};
          case Prev: return {sql.Prev(), std::max(at - 1, -1)};
          default: return {sql.Curr(), at};
        }
      }();
      spy.Disarm();
      SCOPED_TRACE(vcl::Format("step %d: move %d from %d", {step, int{move}, at}));
      // The old row is the current one as it was fetched, also after a move that the block served.
      ASSERT_EQ(OldField(0), Field(0));
      if (!answer && sql.GetLastErrorCode() < 0) {
        ASSERT_EQ(sql.GetLastErrorCode(), test::ClientSpy::kError) << sql.GetLastError();
        ASSERT_TRUE(sql.IsFieldNull(0));
        at = sql.GetRowPos();
        continue;
      }

      at = expected;
      const bool parks = move <= MoveTo;
      const bool onRow = at >= 0 && at < size;
      ASSERT_EQ(answer, parks || onRow);
      ASSERT_EQ(Field(0), onRow && !parks ? Variant(rows[at]) : vcl::Null);
      // A count, exact or estimated, covers the rows reached, and the next one when there is one.
      if (onRow && !parks && !failing) {
        ASSERT_GE(sql.GetRowCount(), std::min(at + 2, size));
      }
      if (size == 0) continue;
      ASSERT_EQ(sql.GetRowPos(), at);
      if (at >= 0 || move != Curr) {
        ASSERT_EQ(sql.GetBof(), at < 0);
      }
      ASSERT_EQ(sql.GetEof(), at == size);
    }
  }
};

TEST_F(SqlCursor, RandomMovesAgreeWithAVector) {
  CreateNumbers(600);
  int estimate = 0;
  spy.Hooks.dbpp_open = [&](esql::Tsqlca* sqlca, auto... args) {
    spy.Real.dbpp_open(sqlca, args...);
    if (estimate != 0) sqlca->sqlerrd[esql::kCount] = -estimate;
  };

  std::mt19937 random(20240229);
  // The last are more than the embedded library reads as a cursor opens: it estimates their count itself.
  for (const int size : {0, 1, 2, 3, 24, 25, 26, 49, 50, 51, 300, 600}) {
    std::vector<int> rows(size);
    std::ranges::generate(rows, [id = 0]() mutable { return id++; });
    for (int round = 0; round < 60; ++round) {
      const bool readOnly = round % 5 != 0;
      const bool failing = round % 2 == 1;
      estimate = round % 3 == 0 ? 1 + static_cast<int>(random() % 60) : 0;
      SCOPED_TRACE(vcl::Format("%d rows, round %d", {size, round}));
      ASSERT_TRUE(sql.Open("select id from numbers where id < ? order by id", {size}, readOnly));
      if (size < 300) {
        EXPECT_EQ(sql.GetRowCount(), estimate != 0 ? estimate : size);
      }
      ASSERT_NO_FATAL_FAILURE(Wander(rows, random, failing));
    }
  }
}

TEST_F(SqlCursor, EachMoveMakesItsCallsAndNoMore) {
  CreateNumbers(100);
  session->SetWantRowCounts(false);  // A count that is no estimate is good all the same.
  ASSERT_TRUE(sql.OpenRead(kNumbers));
  for (int i = 0; i < 25; ++i) sql.Next();
  EXPECT_THAT(TakeMoves(), ElementsAre("array 1 1 25", "array 2 1 25"));
  sql.Curr();
  EXPECT_THAT(TakeMoves(), ElementsAre("move 2 -24 0", "array 2 0 25"));
  sql.Prev();
  EXPECT_THAT(TakeMoves(), ElementsAre("array 2 -25 25"));
  sql.Last();
  sql.Prev();
  EXPECT_THAT(TakeMoves(), ElementsAre("array 1 -25 25"));
  sql.MoveTo(5);
  sql.MoveToFirst();
  sql.Prev();
  EXPECT_THAT(TakeMoves(), ElementsAre("move 2 -94 0", "move 1 1 0", "move 2 -1 0"));
  sql.MoveTo(-1);
  EXPECT_THAT(TakeMoves(), ElementsAre("move 2 0 0"));
  sql.MoveTo(INT_MAX);
  EXPECT_THAT(TakeMoves(), ElementsAre("move 2 2147483647 0", "move 1 -1 0", "move 2 1 0"));

  ASSERT_TRUE(sql.OpenWrite(kNumbers));
  sql.Curr();
  sql.Lock();
  EXPECT_THAT(TakeMoves(), ElementsAre("array 1 1 1", "array 2 0 1", "move 2 0 8"));

  sql.SetCursorType(actNoScroll);
  ASSERT_TRUE(sql.OpenRead("select * from numbers where id < 3"));
  while (sql.Next()) continue;
  EXPECT_THAT(TakeMoves(), ElementsAre("array 2 1 25", "array 2 1 3"));
}

TEST_F(SqlCursor, AnEmptyResultIsOpenAtBothEnds) {
  CreateNumbers(0);
  EXPECT_FALSE(sql.OpenRead(kNumbers));
  EXPECT_TRUE(sql.GetOpened() && sql.GetBof() && sql.GetEof());
  EXPECT_EQ(sql.GetRowPos(), -1);
  EXPECT_EQ(sql.GetLastErrorCode(), esql::Code::NoRow);
}

// A fetch clears only the rows of the block that the one before it wrote, and a fresh block has every row to
// clear.
TEST_F(SqlCursor, ARowThatIsNotFoundShowsNullsWhateverTheBlockHeldBefore) {
  CreateNumbers(30);
  db.Run("update numbers set note = 'n' || id");
  constexpr char kById[] = "select id, note from numbers where id = ?";
  ASSERT_TRUE(sql.PrepareOpen(kById));
  const auto lookUp = [&](int id) {
    SCOPED_TRACE(id);
    const bool found = id >= 0 && id < 30;
    ASSERT_EQ(sql.OpenReadPrepared({id}), found);
    EXPECT_EQ(Field(0), found ? Variant(id) : vcl::Null);
    EXPECT_EQ(Field(1), found ? Variant("n" + std::to_string(id)) : vcl::Null);
  };
  for (const int id : {-1, 7, -1, 3, 12, -1}) lookUp(id);

  ASSERT_TRUE(sql.OpenRead("select id, note from numbers order by id"));
  for (int i = 0; i < 24; ++i) ASSERT_TRUE(sql.Next());
  ASSERT_TRUE(sql.PrepareOpen(kById));
  for (const int id : {-1, 29, -1}) lookUp(id);
}

TEST_F(SqlCursor, ABlockShrinksForBlobsAndForVeryWideResults) {
  CreateNumbers(900);
  sql.SetMaxFetchCount(1000);
  for (const TAsaCursorType type : {actDefault, actUnique}) {
    sql.SetCursorType(type);
    ASSERT_TRUE(sql.OpenRead("select id, cast(note as long varchar) from numbers"));
    EXPECT_THAT(TakeMoves(), ElementsAre("array 1 1 1"));

    ASSERT_TRUE(sql.OpenRead("select id" + test::Repeated(", id", 39) + " from numbers order by 1"));
    // The moves that follow look beyond the count, which the library only estimates.
    EXPECT_THAT(TakeMoves(), testing::Contains("array 1 1 819").Times(1));
    do {
      ASSERT_EQ(Field(39), Variant(sql.GetRowPos()));
    } while (sql.Next());
    EXPECT_EQ(sql.GetRowPos(), 900);
    spy.Clear();
  }
}

TEST_F(SqlCursor, AReadGivesEveryRowBeforeOneThatTheQueryFailsOnAndThenTheError) {
  CreateNumbers(1000);
  constexpr char kOverflow[] = "abs(-9223372036854775807 - 1)";
  EXPECT_FALSE(sql.OpenRead(std::string("select ") + kOverflow));
  const int overflow = sql.GetLastErrorCode();
  ASSERT_LT(overflow, 0);
  // Scrolling cursors look beyond an estimated count, and that look must not take the error from the move
  // that reaches the row.
  for (const kestrune::TAsaCursorType type :
       {kestrune::actDefault, kestrune::actNoScroll, kestrune::actDynamicScroll}) {
    SCOPED_TRACE(static_cast<int>(type));
    sql.SetCursorType(type);
    int read = 0;
    for (bool onRow = sql.OpenRead(std::string("select cast(case when id = 710 then ") + kOverflow +
                                   " else id end as integer) from numbers order by id");
         onRow; onRow = sql.Next()) {
      ASSERT_EQ(Field(0), Variant(read++));
      // As far as anyone knows, another row follows, so that a walk up to the count reaches the failure.
      ASSERT_GT(sql.GetRowCount(), read);
    }
    EXPECT_EQ(read, 710);
    EXPECT_FALSE(sql.GetEof()) << "an error, not the end";
    EXPECT_THAT(sql.GetLastError(), testing::HasSubstr("overflow"));
    EXPECT_EQ(sql.GetLastErrorCode(), overflow) << sql.GetLastError();
  }
}

TEST_F(SqlCursor, AFetchThatFailsServesNoRowThoughItCountsSome) {
  CreateNumbers(60);
  ASSERT_TRUE(sql.OpenRead(kNumbers));
  for (int i = 0; i < 24; ++i) sql.Next();
  spy.Hooks.dbpp_fetch_array = [&](esql::Tsqlca* sqlca, auto... args) {
    spy.Real.dbpp_fetch_array(sqlca, args...);
    sqlca->sqlcode = test::ClientSpy::kError;
  };
  EXPECT_FALSE(sql.Next());
  EXPECT_FALSE(sql.GetEof());
  EXPECT_EQ(Field(0), Variant(vcl::Null));

  spy.Hooks.dbpp_fetch_array = nullptr;
  ASSERT_TRUE(sql.Next());
  EXPECT_EQ(sql.GetRowPos(), 25);
  EXPECT_EQ(Field(0), Variant(25));
}

TEST_F(SqlCursor, AnEngineOfVersion6StandsBeyondAShortBlock) {
  CreateNumbers(30);
  spy.Hooks.db_connection_info = [](esql::Tsqlca* sqlca, esql::ConnectionInfo, esql::Tsqlda* value) {
    std::ranges::copy("6.0.4", static_cast<char*>(value->Entries()[0].sqldata));
    sqlca->sqlcode = 0;
    return 1;
  };
  session->Close();
  session->Open();
  ASSERT_TRUE(sql.OpenRead(kNumbers));
  for (int i = 0; i < 25; ++i) sql.Next();
  spy.Clear();
  sql.MoveTo(10);
  EXPECT_THAT(TakeMoves(), ElementsAre("move 2 -20 0"));
}

TEST_F(SqlCursor, NamesItsTableAndExplainsItsPlan) {
  CreateNumbers(1);
  ASSERT_TRUE(sql.OpenRead("select * from NUMBERS"));
  EXPECT_THAT(sql.Explain(), testing::ContainsRegex("numbers|NUMBERS"));
  EXPECT_EQ(sql.GetTableName(), "numbers");

  spy.Fail("dbpp_describe_names");
  EXPECT_EQ(sql.GetTableName(), "NUMBERS");
  EXPECT_EQ(sql.GetLastErrorCode(), 0);
  spy.Fail("dbpp_explain");
  EXPECT_EQ(sql.Explain(), "");
  EXPECT_EQ(sql.GetLastErrorCode(), test::ClientSpy::kError);
}

TEST_F(SqlCursor, MisuseRaisesThoughErrorsDoNot) {
  CreateNumbers(1);
  for (const auto operation :
       {&TAsaSQL::First, &TAsaSQL::Last, &TAsaSQL::Next, &TAsaSQL::Prev, &TAsaSQL::Curr, &TAsaSQL::Resume,
        &TAsaSQL::Lock, &TAsaSQL::Modify, &TAsaSQL::Append, &TAsaSQL::Delete})
    EXPECT_RAISES((sql.*operation)(), EAsaException, "The cursor is not opened");
  EXPECT_RAISES(sql.Explain(), EAsaException, "The cursor is not opened");

  ASSERT_TRUE(sql.OpenRead(kNumbers));
  for (const auto operation : {&TAsaSQL::Lock, &TAsaSQL::Modify, &TAsaSQL::Append, &TAsaSQL::Delete})
    EXPECT_RAISES((sql.*operation)(), EAsaException, "The cursor is read-only");
}

}  // namespace
}  // namespace kestrune
