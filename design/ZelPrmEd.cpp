/*
 * Edits a dataset's parameters in place and can still undo it: an exact copy taken when the list
 * arrives is put back on any close but OK.
 */
#include "design/ZelPrmEd.h"

#include "dataset/ZelBasDS.h"
#include "resources/Resources.h"

namespace kestrune {

const vcl::TClass& TVeluneParamsDlg::Class() {
  static const auto info = vcl::DescribeClass<TVeluneParamsDlg, TForm>("TVeluneParamsDlg");
  return info;
}

TVeluneParamsDlg::TVeluneParamsDlg() : TVeluneCustomParamsDlg(resources::kParamsDlg) {
  OnClose = Handler(&TVeluneParamsDlg::FormClose);
  btnReset.OnClick = Handler(&TVeluneParamsDlg::btnResetClick);
}

void TVeluneParamsDlg::SetParams(TVeluneParams& params) {
  FOrigParams.CopyExactly(params);
  TVeluneCustomParamsDlg::SetParams(params);
}

void TVeluneParamsDlg::FormClose() {
  if (GetModalResult() == vcl::mrOk) return;
  Params().CopyExactly(FOrigParams);
  ShowParamsFrom(0);
}

void TVeluneParamsDlg::btnResetClick() {
  // A list whose owner is not a dataset stays as it is.
  auto* dataset = dynamic_cast<TVeluneDataset*>(Params().GetOwner());
  if (!dataset) return;
  // The reset changes the list at once, yet closing without OK still undoes it, since FOrigParams
  // was filled before.
  dataset->ResetParamsList();
  ShowParamsFrom(0);
}

void TVeluneParamsProperty::Edit() {
  TVeluneParams& params = GetObject();
  TVeluneParamsDlg dialog;
  dialog.SetCaption(params.GetNamePath() + " Parameters");
  dialog.SetVeluneParams(params);
  if (dialog.ShowModal() == vcl::mrOk) Modified();
}

void ZelPrmEd::Register() {
  vcl::RegisterPropertyEditor<TVeluneParamsProperty>(TVeluneCustomDataset::Class(), "Params");
}

}  // namespace kestrune
