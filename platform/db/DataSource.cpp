/*
 * Passes a dataset's state and events on, first to the data links and then to the source's own
 * handlers. FState is a copy of the dataset's state that UpdateState refreshes; while it is
 * dsInactive, DataEvent lets only state changes through. Links and handlers may close the dataset
 * or destroy the source, so lifetime and state are looked at again after they ran.
 */
#include "platform/db/DataSource.h"

#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"

namespace vcl {

TDataSource::~TDataSource() {
  Destroying();
  Detach();
  FState = dsInactive;
  FDataLinks.ForEach([this](TDataLink& link) {
    // An error is reported here and goes no further, so the remaining links are still released.
    try {
      link.SetDataSource(nullptr);
    } catch (...) {
      ApplicationHandleException(this);
    }
  });
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  // Climbs from the new dataset through its masters. If its master source stands on a dataset
  // whose own master is this source, the second turn raises.
  for (const TDataSet* detail = dataSet; detail;) {
    const TDataSource* master = detail->GetDataSource();
    if (master == this) DatabaseError(SCircularDataLink, this);
    detail = master ? master->FDataSet : nullptr;
  }

  // The links let go of the old dataset's fields before they see the new one.
  const TWatch watch(FLifetime);
  TLink<TDataSet> next;
  next = dataSet;
  Detach();
  UpdateState();
  if (!watch.IsAlive() || !next) return;

  // A handler run by UpdateState may have set another dataset, which must drop this source before
  // the new one takes it.
  Detach();
  FDataSet = dataSet;
  dataSet->FDataSources.Add(*this);
  dataSet->LinksChanged();
  UpdateState();
}

void TDataSource::Detach() {
  if (FDataSet) std::exchange(FDataSet, nullptr)->FDataSources.Remove(*this);
}

void TDataSource::Edit() {
  if (FState == dsBrowse && FDataSet) FDataSet->Edit();
}

void TDataSource::UpdateState() {
  const TDataSetState state = FDataSet ? FDataSet->GetState() : dsInactive;
  const TDataSetState before = std::exchange(FState, state);
  if (state == before) return;

  const TWatch watch(FLifetime);
  FDataLinks.ForEach([](TDataLink& link) { link.UpdateState(); });
  if (watch.IsAlive() && !IsDestroying()) Fire(OnStateChange, this);
  // Going from browse to edit fires only OnStateChange. FState is read anew because a handler may
  // have closed the dataset.
  if (watch.IsAlive() && before == dsInactive && FState != dsInactive) Fire(OnDataChange, this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, const TDataEventInfo& info) {
  if (event == deUpdateState) return UpdateState();
  if (FState == dsInactive) return;
  if (!FDataLinks.ForEach([&](TDataLink& link) { link.DataEvent(event, info); })) return;
  if (FState == dsInactive) return;

  switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: return Fire(OnDataChange, this, info.Field);
    case deUpdateRecord: return Fire(OnUpdateData, this);
    default: return;
  }
}

}  // namespace vcl
