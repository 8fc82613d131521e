/*
 * Checks how a dataset behaves at its edges: the order of its events, handlers that close, destroy
 * or edit it, operations that fail, and the ends of its rows. Each test drives its own in-memory
 * datasets through public calls, then compares state, current id or stored ids. Fail plants errors
 * through the cursor's OnOperation hook, and OnEveryEvent plants handlers. Two tests share the
 * script kSteps, which has to run from top to bottom because each step starts in the state that
 * the one before it left.
 */
#include "platform/rtl/Properties.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/support/Testing.h"

namespace test {
namespace {

using namespace vcl;
using ::testing::ElementsAre;

/// Makes the cursor fail `times` times at `operation`.
void Fail(TMemoryDataSet& data, std::string_view operation, int times = 1) {
  // The count sits behind a shared pointer so that copies of the std::function draw on one budget.
  // It falls only when the name matches, so after `times` failures the operation works again with
  // the hook still in place.
  data.OnOperation = [operation, left = std::make_shared<int>(times)](std::string_view current) {
    if (current == operation && (*left)-- > 0) DatabaseError("refused");
  };
}

/// Gives every plain event of `data` a handler that is told the event's name.
void OnEveryEvent(TDataSet& data, const std::function<void(std::string_view)>& handler) {
  // The events come from the property table, so a newly published plain event is covered without a
  // change here. The inner lambda copies `handler`, which may therefore be a temporary.
  for (const TPropInfo* property : data.ClassType().GetProperties())
    if (const auto* event = std::get_if<TEventProp>(&property->Access))
      event->Set(data, TDataSetNotifyEvent([=](TDataSet&) { handler(property->Name); }));
}

// With ids 1, 2, 3, Next reaches 2, and Last cancels the edit there because nothing was changed.
// Insert opens a record before 3, and the value 9 makes First post it, giving 1, 2, 9, 3. The
// first Delete only discards the appended record; the second removes 3.
const struct {
  void (*Run)(TDataSet&);
  std::string_view Events;
} kSteps[] = {
    {[](TDataSet& d) { d.Open(); }, "BeforeOpen AfterOpen AfterScroll "},
    {[](TDataSet& d) { d.Next(); }, "BeforeScroll AfterScroll "},
    {[](TDataSet& d) { d.Edit(); }, "BeforeEdit AfterEdit "},
    {[](TDataSet& d) { d.Last(); }, "BeforeCancel AfterCancel BeforeScroll AfterScroll "},
    {[](TDataSet& d) { d.Insert(); }, "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll "},
    {[](TDataSet& d) { d.GetField(0).SetAsInteger(9); }, ""},
    {[](TDataSet& d) { d.First(); }, "BeforePost AfterPost BeforeScroll AfterScroll "},
    {[](TDataSet& d) { d.Append(); }, "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll "},
    {[](TDataSet& d) { d.Delete(); }, "BeforeCancel BeforeScroll AfterCancel AfterScroll "},
    {[](TDataSet& d) { d.Delete(); }, "BeforeDelete BeforeScroll AfterDelete AfterScroll "},
    {[](TDataSet& d) { d.Refresh(); }, "BeforeRefresh AfterRefresh "},
    {[](TDataSet& d) { d.Close(); }, "BeforeClose AfterClose "},
};

TEST(DataSet, FiresItsEventsInOrder) {
  std::string events;
  TMemoryDataSet data(3);
  OnEveryEvent(data, [&](std::string_view name) { (events += name) += ' '; });
  for (const auto& step : kSteps) {
    step.Run(data);
    // The exchange empties the string, so each step is compared with its own events only.
    EXPECT_EQ(std::exchange(events, {}), step.Events);
  }
  EXPECT_THAT(data.StoredIds(), ElementsAre(1, 2, 9));

  // Opening scrolls only when there is a record to be on.
  TMemoryDataSet empty;
  OnEveryEvent(empty, [&](std::string_view name) { (events += name) += ' '; });
  empty.Open();
  EXPECT_EQ(events, "BeforeOpen AfterOpen ");
}

TEST(DataSet, AnyHandlerMayDestroyOrCloseIt) {
  for (const bool destroy : {true, false}) {
    int calls = 0;
    // Each pass makes a later handler call the fatal one. If that call was reached, calls is at
    // least fatalCall and the loop goes on. The first pass that ends before reaching it runs
    // undisturbed and is the last.
    for (int fatalCall = 1; calls + 1 >= fatalCall; ++fatalCall) {
      calls = 0;
      TDataSource source;
      auto data = std::make_unique<TMemoryDataSet>(3);
      const auto handler = [&](auto&&...) {
        if (++calls != fatalCall) return;
        destroy ? data.reset() : data->Close();
      };
      source.SetDataSet(data.get());
      source.OnDataChange = handler;
      source.OnUpdateData = handler;
      OnEveryEvent(*data, handler);
      try {
        for (const auto& step : kSteps) step.Run(*data);
        // Reached only if no step raised. After a destruction some step has to raise, or the next
        // one would dereference an empty pointer.
        EXPECT_TRUE(data);
      } catch (const Exception& error) {
        EXPECT_EQ(dynamic_cast<const EAbort*>(&error) != nullptr, destroy) << error.what();
      }
      EXPECT_EQ(source.GetState(), dsInactive);
    }
    // Here calls holds the total of the undisturbed pass. Handlers that were never connected would
    // end the loop after one pass, and this check would show it.
    EXPECT_GT(calls, 40);
  }
}

TEST(DataSet, AnEditThatAHandlerBeginsStaysWithItsRecord) {
  TMemoryDataSet data(3);
  data.Open();
  // The handler runs inside First, which posts the 7. The record it appends has no values set, so
  // First drops it and ends in browse mode; the stored ids at the end show no extra row.
  data.AfterPost = [](TDataSet& self) { self.Append(); };
  data.Edit();
  data.GetField(0).SetAsInteger(7);
  data.First();
  EXPECT_EQ(data.GetState(), dsBrowse);

  data.AfterPost = nullptr;
  const auto addTen = [&](TDataSet&) {
    data.Edit();
    data.GetField(0).SetAsInteger(data.Id() + 10);
  };
  // BeforeScroll turns 7 into 17 while Next is already under way. Next has to post that edit
  // before it leaves the record, or the value would land on another row or be lost.
  data.BeforeScroll = addTen;
  data.Next();
  EXPECT_EQ(data.GetState(), dsBrowse);

  // Now each post starts another edit: Next posts 2 as 12, and AfterPost at once changes it to 22.
  // Next gives up instead of posting without end, so 22 stays pending while 12 is stored.
  data.AfterPost = addTen;
  EXPECT_RAISES(data.Next(), EDatabaseError, "begun to edit");
  EXPECT_EQ(data.Id(), 22);
  EXPECT_THAT(data.StoredIds(), ElementsAre(17, 12, 3));
}

TEST(DataSet, KnowsItsEnds) {
  TMemoryDataSet data(3);
  data.Open();
  EXPECT_TRUE(data.GetBof() && !data.GetEof());
  EXPECT_EQ(data.MoveBy(2), 2);
  EXPECT_TRUE(!data.GetBof() && !data.GetEof());
  // MoveBy returns the distance really moved. Standing on the last record is not yet Eof; it takes
  // an attempt to go past it. Likewise -5 from the third record moves only -2 and sets Bof.
  EXPECT_EQ(data.MoveBy(5), 0);
  EXPECT_TRUE(data.GetEof());
  EXPECT_EQ(data.Id(), 3);
  EXPECT_EQ(data.MoveBy(-5), -2);
  EXPECT_TRUE(data.GetBof() && !data.GetEof());

  while (!data.IsEmpty()) data.Delete();
  EXPECT_TRUE(data.GetBof() && data.GetEof());
  EXPECT_TRUE(data.GetBookmark().empty());
  // With no record to change, Edit begins a new one.
  data.Edit();
  EXPECT_EQ(data.GetState(), dsInsert);
}

TEST(DataSet, RefusesMisuse) {
  TMemoryDataSet data;
  data.SetName("Orders");
  EXPECT_RAISES(data.Next(), EDatabaseError, "Orders: Cannot perform this operation on a closed dataset");
  data.Open();
  EXPECT_RAISES(data.Post(), EDatabaseError, "not in edit or insert mode");
  EXPECT_RAISES(data.Delete(), EDatabaseError, "empty dataset");
  EXPECT_RAISES(data.FieldByName("nope"), EDatabaseError, "Field 'nope' not found");
  EXPECT_RAISES(data.AddField<TIntegerField>("late"), EDatabaseError, "open dataset");
  // One byte is too short for a bookmark, which is an int here. The next call has the right size
  // but names row 0, which an empty dataset does not have.
  EXPECT_RAISES(data.GotoBookmark(TBytes(1)), EDatabaseError, "Record not found");
  EXPECT_RAISES(data.GotoBookmark(TBytes(4)), EDatabaseError, "Record not found");
  EXPECT_RAISES(data.PSExecute(), EDatabaseError, "Execute not supported");
  data.ReadOnly = true;
  EXPECT_RAISES(data.Append(), EDatabaseError, "read-only dataset");
}

TEST(DataSet, AFailedOpenLeavesItClosedAndClean) {
  for (const std::string_view operation : {"open", "read"}) {
    TMemoryDataSet data(2);
    // The "open" failure comes once the fields exist and are bound, the "read" failure later, at
    // the first fetch. Either way the default fields have to go again, and the second Open
    // succeeds because the single failure is used up.
    Fail(data, operation);
    EXPECT_RAISES(data.Open(), EDatabaseError, "refused");
    EXPECT_FALSE(data.GetActive());
    EXPECT_EQ(data.GetFieldCount(), 0);
    data.Open();
    EXPECT_EQ(data.Id(), 1);
  }
}

TEST(DataSet, AFailedMoveKeepsTheRecordAndIsNoEnd) {
  TMemoryDataSet data(3);
  data.Open();
  Fail(data, "read");
  EXPECT_RAISES(data.Next(), EDatabaseError, "refused");
  EXPECT_FALSE(data.GetEof());
  EXPECT_EQ(data.Id(), 1);
  data.Next();
  EXPECT_EQ(data.Id(), 2);
}

TEST(DataSet, ErrorEventsFailAbortOrRetry) {
  const struct {
    std::string_view Operation;
    TDataSetErrorEvent TDataSet::*Event;
    void (TDataSet::*Run)();
    TDataSetState Before, After;
  } cases[] = {
      {"edit", &TDataSet::OnEditError, &TDataSet::Edit, dsBrowse, dsEdit},
      {"post", &TDataSet::OnPostError, &TDataSet::Post, dsEdit, dsBrowse},
      {"delete", &TDataSet::OnDeleteError, &TDataSet::Delete, dsBrowse, dsBrowse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Operation);
    TMemoryDataSet data(2);
    data.Open();
    if (c.Before == dsEdit) data.Edit();
    TDataAction answer = daFail;
    int calls = 0;
    data.*c.Event = [&](TDataSet&, const EDatabaseError&, TDataAction& action) {
      ++calls;
      action = answer;
    };
    // The four failures are spent as one for daFail, one for daAbort and two for daRetry, whose
    // third attempt succeeds. That makes four handler calls.
    Fail(data, c.Operation, 4);
    EXPECT_RAISES((data.*c.Run)(), EDatabaseError, "refused");
    answer = daAbort;
    EXPECT_THROW((data.*c.Run)(), EAbort);
    EXPECT_EQ(data.GetState(), c.Before);
    answer = daRetry;
    (data.*c.Run)();
    EXPECT_EQ(data.GetState(), c.After);
    EXPECT_EQ(calls, 4);
  }
}

TEST(DataSet, ANewRecordThatFailsLeavesNoTrace) {
  TMemoryDataSet data(2);
  data.Open();
  data.InsertRecord({7, "seven"});
  EXPECT_EQ(data.GetFieldValues("id; name"), Variant(TVarArray{7, "seven"}));

  EXPECT_RAISES(data.InsertRecord({"x"}), EDatabaseError, "Invalid value for field 'id'");
  data.FieldByName("name").SetRequired(true);
  EXPECT_RAISES(data.InsertRecord({8}), EDatabaseError, "Field 'name' must have a value");
  data.OnNewRecord = [](TDataSet&) { throw EAbort(); };
  EXPECT_THROW(data.Insert(), EAbort);
  EXPECT_EQ(data.GetState(), dsBrowse);
  EXPECT_EQ(data.Id(), 7);

  // Nor when the rows can't be read again as it goes.
  TDataSource source;
  source.SetDataSet(&data);
  TDataLink link;
  link.SetBufferCount(3);
  link.SetDataSource(&source);
  data.OnNewRecord = nullptr;
  // This moves from 7 to 1, so the new record goes in before 1. When Cancel can't read, the link's
  // window of three is left with the two rows that it still holds.
  data.Next();
  data.Insert();
  data.FieldByName("id").SetAsInteger(9);
  Fail(data, "read", 100);
  EXPECT_RAISES(data.Cancel(), EDatabaseError, "refused");
  EXPECT_EQ(data.GetState(), dsBrowse);
  EXPECT_EQ(link.GetRecordCount(), 2);
  EXPECT_EQ(data.Id(), 1);
  data.OnOperation = nullptr;
  EXPECT_THAT(data.StoredIds(), ElementsAre(7, 1, 2));

  // A window that only the new record filled would be left empty over rows that are there: the dataset
  // closes.
  TMemoryDataSet alone(2);
  alone.Open();
  alone.Insert();
  Fail(alone, "read", 100);
  EXPECT_RAISES(alone.Cancel(), EDatabaseError, "refused");
  EXPECT_FALSE(alone.GetActive());
}

TEST(DataSet, FirstValuesAloneDoNotPostANewRecord) {
  TMemoryDataSet data(1);
  // Values set in OnNewRecord are defaults and don't mark the record as modified, so First
  // discards it instead of posting the 5.
  data.OnNewRecord = [](TDataSet& self) { self.FieldByName("id").SetAsInteger(5); };
  data.Open();
  data.Append();
  EXPECT_EQ(data.Id(), 5);
  data.First();
  EXPECT_THAT(data.StoredIds(), ElementsAre(1));
}

}  // namespace
}  // namespace test
