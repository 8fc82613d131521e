// Opening and closing, states, and the events that go to handlers and data sources.

#include "platform/db/DataSet.h"

#include "platform/db/DataSource.h"

namespace vcl {

TDataSet::~TDataSet() {
  Destroying();
  // The sources already find the dataset closed when they let go of it. Exceptions are caught one
  // by one, since none may leave a destructor and the remaining sources must still be told.
  FState = dsInactive;
  FDataSources.ForEach([this](TDataSource& source) {
    try {
      source.SetDataSet(nullptr);
    } catch (...) {
      ApplicationHandleException(this);
    }
  });
  for (TField* field : FFields) {
    // Fields can outlive the dataset, so none may keep a pointer to it.
    field->FDataSet = nullptr;
    field->FFieldNo = 0;
  }
}

void TDataSet::SetActive(bool active) {
  if (IsReading())
    FStreamedActive = active;
  else if (active != GetActive())
    active ? OpenDataSet() : CloseDataSet();
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  try {
    OpenIfStreamedActive();
  } catch (const std::exception&) {
    // A designer must be able to load a form whose database is out of reach.
    if (!IsDesigning()) throw;
    InternalHandleException();
  }
}

void TDataSet::OpenIfStreamedActive() {
  // The flag is cleared before the master is opened, so a second call, even one from within, does
  // nothing.
  if (!std::exchange(FStreamedActive, false)) return;
  if (const TDataSource* source = GetDataSource(); source && source->GetDataSet())
    source->GetDataSet()->OpenIfStreamedActive();
  Open();
}

void TDataSet::OpenDataSet() {
  CheckNotBusy();
  Notify(BeforeOpen);
  // The handler may have opened the dataset itself.
  if (GetActive()) return;

  const TWatch watch(FLifetime);
  bool opened = false;
  FBusy = true;
  watch.TryFinally(
      [&] {
        OpenCursor(false);
        opened = true;
      },
      [&] {
        const ScopeExit done([this] { FBusy = false; });
        // Also runs after an open that failed halfway. FBusy is cleared even if this raises.
        if (!opened) CloseCursor();
      });
  SetState(dsBrowse);
  // Links and handlers may close the dataset again, so each step checks that it is still open.
  if (GetActive()) DoAfterOpen();
  if (GetActive() && !IsEmpty()) DoAfterScroll();
}

void TDataSet::CloseDataSet() {
  CheckNotBusy();
  if (!IsDestroying()) Notify(BeforeClose);
  if (GetActive()) CompleteClose();
}

void TDataSet::CloseIfCursorGone() {
  if (!IsCursorOpen()) CloseRegardless();
}

void TDataSet::CloseRegardless() {
  if (FBusy || !GetActive()) return;
  const TWatch watch(FLifetime);
  const auto regardless = [&](auto step) {
    try {
      if (watch.IsAlive()) step();
    } catch (const std::exception&) {
      if (watch.IsAlive()) InternalHandleException();
    }
  };
  // Keeps the handler of BeforeClose from opening or closing the dataset; CompleteClose clears the
  // flag again.
  FBusy = true;
  if (!IsDestroying()) regardless([this] { Notify(BeforeClose); });
  regardless([this] { CompleteClose(); });
}

void TDataSet::CompleteClose() {
  // The links hear of it while the fields are still there.
  FBusy = true;
  TWatch(FLifetime).TryFinally([&] { SetState(dsInactive); },
                               [&] {
                                 // The cursor is closed even when a link raises while it hears of
                                 // the new state.
                                 const ScopeExit done([this] { FBusy = false; });
                                 CloseCursor();
                               });
  if (!IsDestroying()) Notify(AfterClose);
}

void TDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery) return InternalInitFieldDefs();
  // Taken before InternalOpen, which creates the default fields and so fills the list.
  FDefaultFields = FFields.empty();
  InternalOpen();
  FTempBuffer = AllocRecordBuffer();
  GrowWindow();
  FillWindowForwards();
  FBof = true;
}

void TDataSet::CloseCursor() {
  // Blob fields remember a changed record by the address of its buffer, so this comes before the
  // buffers are freed.
  ForgetBlobChanges();
  ClearWindow();
  FWindowSize = 0;
  FBuffers.clear();
  FTempBuffer.reset();
  FCalcBuffer = nullptr;
  InternalClose();
  FDefaultFields = false;
}

void TDataSet::InitFieldDefs() {
  // An open cursor can be asked directly; otherwise one is opened for the definitions alone and
  // closed again, also after a failure.
  if (FBusy || IsCursorOpen()) return InternalInitFieldDefs();
  const ScopedValue busy(FBusy, true);
  TryFinally([&] { OpenCursor(true); }, [&] { CloseCursor(); });
}

void TDataSet::CheckActive() const {
  if (!GetActive()) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() const {
  if (GetActive()) DatabaseError(SDataSetOpen, this);
}

void TDataSet::CheckCursorOpen() const {
  if (!IsCursorOpen()) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckNotBusy() const {
  if (FBusy) DatabaseError(SDataSetBusy, this);
}

void TDataSet::SetState(TDataSetState state) {
  if (std::exchange(FState, state) == state) return;
  // Each real change of state starts with an unmodified record; setting the same state again keeps
  // the flag and tells nobody.
  FModified = false;
  DataEvent(deUpdateState);
}

void TDataSet::Notify(const TDataSetNotifyEvent& event) {
  if (!event) return;
  const TWatch watch(FLifetime);
  Fire(event, *this);
  // Unwinds the callers, which would otherwise go on using a destroyed dataset.
  if (!watch.IsAlive()) throw EAbort();
}

void TDataSet::DoBeforeScroll() {
  const TDataSetState state = FState;
  Notify(BeforeScroll);
  CheckActive();
  // Ends only an edit that the handler itself began; one that ran before is left to the caller.
  if (state == dsBrowse && IsEditState(FState)) CheckBrowseMode();
}

void TDataSet::DataEvent(TDataEvent event, const TDataEventInfo& info) {
  if (event == deFieldChange) return FieldChanged(*info.Field);
  if (event == dePropertyChange) return FFieldDefs.SetUpdated(false);
  TellSources(event, info);
}

void TDataSet::FieldChanged(TField& field) {
  // Those who come after a handler that destroyed the field hear of a change of the whole record.
  TDataEventInfo info{.Field = &field};
  TLink<TField> link([&] { info.Field = nullptr; });
  link = &field;

  if (field.GetFieldKind() == fkData) {
    FModified = true;
    // Calculated fields are brought up to date before OnChange, so its handler reads values that
    // fit the new one.
    if (FAutoCalcFields && IsEditState(FState)) GetCalcFields(ActiveBuffer());
  }
  const TWatch watch(FLifetime);
  if (link) Fire(field.OnChange, field);
  if (!watch.IsAlive()) throw EAbort();
  TellSources(deFieldChange, info);
}

void TDataSet::TellSources(TDataEvent event, const TDataEventInfo& info) {
  // While controls are disabled, closing still gets through because the state is inactive by then.
  if (ControlsDisabled() && event != deLayoutChange && GetActive()) return;
  if (!FDataSources.ForEach([&](TDataSource& source) { source.DataEvent(event, info); })) throw EAbort();
}

void TDataSet::DisableControls() { ++FDisableCount; }

void TDataSet::EnableControls() {
  // A surplus call does nothing, and with two nested calls of DisableControls only the second
  // EnableControls goes on.
  if (FDisableCount == 0 || --FDisableCount > 0) return;
  const bool alive = FDataSources.ForEach([](TDataSource& source) {
    const bool wasActive = source.GetState() != dsInactive;
    const TWatch watch(source.FLifetime);
    source.UpdateState();
    // A source that only now became active has told its links so in UpdateState, and needs no
    // second notice.
    if (watch.IsAlive() && wasActive) source.DataEvent(deDataSetChange, {});
  });
  if (!alive) throw EAbort();
}

bool TDataSet::IsLinkedTo(const TDataSource* dataSource) const {
  // Climbs from detail to master. For a source that shows orders whose master is customers,
  // customers answers true on the second round.
  for (; dataSource && dataSource->GetDataSet(); dataSource = dataSource->GetDataSet()->GetDataSource())
    if (dataSource->GetDataSet() == this) return true;
  return false;
}

}  // namespace vcl
