/// A dataset's SQL text, its parameters, and following a master.

#include "dataset/Dataset.h"
#include "dataset/SqlText.h"

namespace kestrune {
namespace {

bool IsInput(const TVeluneParam& param) {
  return param.GetParamType() != vptOutput && param.GetParamType() != vptResult;
}

vcl::Variant ValueToSend(const TVeluneParam& param) {
  if (param.GetDataType() == vtInt64 && !param.IsNull()) return param.GetAsLargeInt();
  return param.GetAsVariant();
}

}  // namespace

/// The new text is taken even when closing the old cursor fails; that failure is raised afterwards.
void TVeluneDataset::SetQuery(const vcl::TStrings& lines) {
  if (lines.GetText() == FSQL.GetText()) return;
  vcl::TryFinally([this] { Disconnect(); }, [&] { FSQL.Assign(lines); });
}

void TVeluneDataset::QueryChanged() {
  FText = FSQL.GetText();
  // A form file brings its own parameters.
  if (IsReading()) return CreateParams(nullptr, FText);

  vcl::TryFinally([this] { Disconnect(); },
                  [this] {
                    if (FParamCheck || IsDesigning()) {
                      TVeluneParams params;
                      CreateParams(&params, FText);
                      params.AssignValues(FParams);
                      FParams.Assign(params);
                    }
                    DataEvent(vcl::dePropertyChange);
                  });
}

void TVeluneDataset::ResetParamsList() {
  CheckInactive();
  FParams.Clear();
  CreateParams(&FParams, FText);
}

void TVeluneDataset::SetParamsList(const TVeluneParams& params) {
  CheckInactive();
  FParams.AssignValues(params);
}

vcl::Variant TVeluneDataset::GetParamValues() const {
  vcl::TVarArray values;
  for (const TVeluneParam* param : FParams.GetDistinctParams())
    if (IsInput(*param)) values.push_back(ValueToSend(*param));
  return values.empty() ? vcl::Variant(vcl::Null) : std::move(values);
}

void TVeluneDataset::SetDataSource(vcl::TDataSource* source) {
  if (IsLinkedTo(source)) vcl::DatabaseError(vcl::SCircularDataLink, this);
  FDataLink.SetDataSource(source);
}

void TVeluneDataset::SetParamsFromCursor() {
  vcl::TDataSet* master = FDataLink.GetDataSet();
  if (!master) return;
  master->GetFieldDefs().Update();
  for (TVeluneParam* param : FParams.GetDistinctParams()) {
    if (param->GetBound()) continue;
    param->AssignField(master->FieldByName(param->GetName()));
    param->SetBound(false);
  }
}

void TVeluneDataset::RefreshParams() {
  const vcl::TDataSet* master = FDataLink.GetDataSet();
  const bool editing = vcl::IsEditState(GetState());
  if (!master || !master->GetActive() || (GetState() != vcl::dsBrowse && !editing)) return;

  // A master whose controls were disabled gives no warning before it moves, so an edit may still be running.
  const vcl::Variant before = editing ? GetParamValues() : vcl::Variant();
  SetParamsFromCursor();
  if (editing && GetParamValues() == before) return;
  if (editing) CheckBrowseMode();

  DisableControls();
  vcl::TWatch(FLifetime).TryFinally([this] { ShowMastersRows(); }, [this] { EnableControls(); });
}

void TVeluneDataset::ShowMastersRows() {
  try {
    ReopenCursor();
    InternalFirst();
  } catch (const std::exception&) {
    // A full open would connect again, and so hide that the connection was lost.
    if (!GetActive()) throw;
    DropCursor();
    return Open();
  }
  Resync();
  DoAfterOpen();
  DoAfterScroll();
}

void TVeluneDataLink::ActiveChanged() { FDataset.RefreshParams(); }

void TVeluneDataLink::RecordChanged(vcl::TField* field) {
  if (!field) FDataset.RefreshParams();
}

void TVeluneDataLink::CheckBrowseMode() {
  if (FDataset.GetActive()) FDataset.CheckBrowseMode();
}

}  // namespace kestrune
