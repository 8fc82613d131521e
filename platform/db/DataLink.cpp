/*
 * Keeps a link in step with its data source: whether it is active or editing, and which part of
 * the dataset's window it shows. UpdateState follows the state and DataEvent follows the data;
 * both bring the link's own fields up to date before they call the virtual notices. Rows are
 * counted from FFirstRecord. Since a notice may destroy the link, code that goes on after one asks
 * a TWatch first.
 */
#include "platform/db/DataLink.h"

#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

namespace vcl {

TDataLink::~TDataLink() { Detach(); }

void TDataLink::SetDataSource(TDataSource* dataSource) {
  if (dataSource == FDataSource) return;

  // The link lets go of the old dataset's fields before it sees the new one.
  const TWatch watch(FLifetime);
  // Becomes none if a notice during the detaching destroys the new source.
  TLink<TDataSource> next;
  next = dataSource;
  Detach();
  UpdateState();
  if (!watch.IsAlive() || !next) return;

  // A notice may have attached the link to some other source meanwhile, so it detaches again.
  Detach();
  FDataSource = dataSource;
  dataSource->FDataLinks.Add(*this);
  // The window grows before the link turns active, so that the first notice finds its rows read.
  if (TDataSet* dataSet = GetDataSet()) dataSet->LinksChanged();
  UpdateState();
}

void TDataLink::Detach() {
  if (FDataSource) std::exchange(FDataSource, nullptr)->FDataLinks.Remove(*this);
}

TDataSet* TDataLink::GetDataSet() const { return FDataSource ? FDataSource->GetDataSet() : nullptr; }

TDataSet* TDataLink::OpenDataSet() const {
  TDataSet* dataSet = GetDataSet();
  return FActive && dataSet && dataSet->GetActive() ? dataSet : nullptr;
}

void TDataLink::SetBufferCount(int count) {
  FBufferCount = std::max(count, 1);
  if (TDataSet* dataSet = GetDataSet()) dataSet->LinksChanged();
}

int TDataLink::GetRecordCount() const {
  const TDataSet* dataSet = OpenDataSet();
  return dataSet ? std::clamp(dataSet->FRecordCount - FFirstRecord, 0, FBufferCount) : 0;
}

int TDataLink::GetActiveRecord() const {
  const TDataSet* dataSet = OpenDataSet();
  return dataSet ? dataSet->FActiveRecord - FFirstRecord : 0;
}

void TDataLink::SetActiveRecord(int row) {
  TDataSet* dataSet = OpenDataSet();
  if (!dataSet || dataSet->IsEmpty()) return;
  CheckListIndex(FFirstRecord + row, dataSet->FRecordCount);
  dataSet->FActiveRecord = FFirstRecord + row;
}

int TDataLink::MoveBy(int distance) {
  TDataSet* dataSet = OpenDataSet();
  return dataSet ? dataSet->MoveBy(distance) : 0;
}

bool TDataLink::Edit() {
  const TWatch watch(FLifetime);
  if (FDataSource) FDataSource->Edit();
  // The order matters: FEditing may be read only if the link survived the handlers.
  return watch.IsAlive() && FEditing;
}

/// Moves the link's rows as little as it takes to be full and to hold the active record; answers how far.
int TDataLink::FollowActiveRecord() {
  const TDataSet* dataSet = OpenDataSet();
  if (!dataSet) return 0;
  const int active = dataSet->FActiveRecord;
  // With 3 rows, 10 records and record 5 active, the first row may lie from 3 to 5; a link at 0
  // moves to 3 and answers 3.
  const int lowest = std::max(active - FBufferCount + 1, 0);
  const int highest = std::clamp(dataSet->FRecordCount - FBufferCount, 0, active);
  const int before = std::exchange(FFirstRecord, std::clamp(FFirstRecord, lowest, highest));
  return FFirstRecord - before;
}

void TDataLink::UpdateState() {
  // Asked anew for each test, because ActiveChanged may itself change the state.
  const auto state = [this] { return FDataSource ? FDataSource->GetState() : dsInactive; };
  const TWatch watch(FLifetime);
  if (FActive != (state() != dsInactive)) {
    FActive = !FActive;
    FFirstRecord = 0;
    FollowActiveRecord();
    ActiveChanged();
  }
  if (watch.IsAlive() && FEditing != IsEditState(state())) {
    FEditing = !FEditing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent event, const TDataEventInfo& info) {
  if (!FActive) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange: return RecordChanged(info.Field);
    case deDataSetChange: FollowActiveRecord(); return DataSetChanged();
    // The window's records moved down by Distance, so the link first moves along to keep its
    // records, then only as far as the active one requires.
    case deDataSetScroll: FFirstRecord -= info.Distance; return DataSetScrolled(FollowActiveRecord());
    case deLayoutChange: FollowActiveRecord(); return LayoutChanged();
    case deUpdateRecord: return UpdateData();
    case deCheckBrowseMode: return CheckBrowseMode();
    default: return;
  }
}

}  // namespace vcl
