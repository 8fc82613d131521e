#include "design/ZelPrcEd.h"

#include "dataset/ZelBasDS.h"
#include "platform/rtl/Scope.h"
#include "resources/Resources.h"

namespace kestrune {

const vcl::TClass& TVeluneProcParamsDlg::Class() {
  static const auto info = vcl::DescribeClass<TVeluneProcParamsDlg, TForm>("TVeluneProcParamsDlg");
  return info;
}

TVeluneProcParamsDlg::TVeluneProcParamsDlg() : TVeluneCustomParamsDlg(resources::kProcParamsDlg) {
  cbParamType.OnChange = Handler(&TVeluneProcParamsDlg::cbParamTypeChange);
}

void TVeluneProcParamsDlg::SetStoredProcName(std::string_view name) {
  FStoredProcName = name;
  CheckControlsEnabled(SelectedParam());
}

void TVeluneProcParamsDlg::ShowParam(const TVeluneParam* param) {
  TVeluneCustomParamsDlg::ShowParam(param);
  cbParamType.SetItemIndex(param ? param->GetParamType() - vptInput : -1);
}

void TVeluneProcParamsDlg::CheckControlsEnabled(const TVeluneParam* param) {
  TVeluneCustomParamsDlg::CheckControlsEnabled(param);
  btnNew.SetEnabled(FStoredProcName.empty());
  btnDelete.SetEnabled(param && FStoredProcName.empty());
  cbParamType.SetEnabled(param != nullptr);
  const bool takesValue = param && param->GetParamType() < vptOutput;
  edParamValue.SetEnabled(takesValue);
  cbNull.SetEnabled(takesValue);
}

void TVeluneProcParamsDlg::cbParamTypeChange() {
  TVeluneParam* param = SelectedParam();
  if (!param) return;
  param->SetParamType(static_cast<TVeluneParamType>(vptInput + cbParamType.GetItemIndex()));
  CheckControlsEnabled(param);
}

void TVeluneProcParamsProperty::Edit() {
  auto& procedure = dynamic_cast<TVeluneCustomStoredProc&>(GetFirstComponent());
  TVeluneParams& params = GetObject();
  // Discovering fills the procedure's own list as well, and only OK may change that.
  const bool discovers = params.GetCount() == 0;
  vcl::ScopeExit forget([&] {
    if (discovers) params.Clear();
  });
  TVeluneParams copy;
  procedure.CopyParams(copy);

  TVeluneProcParamsDlg dialog;
  dialog.SetCaption(copy.GetNamePath() + " Parameters");
  dialog.SetStoredProcName(procedure.GetStoredProcName());
  dialog.SetVeluneParams(copy);
  if (dialog.ShowModal() != vcl::mrOk) return;
  forget.Dismiss();
  params.CopyExactly(copy);
  Modified();
}

void ZelPrcEd::Register() {
  vcl::RegisterPropertyEditor<TVeluneProcParamsProperty>(TVeluneCustomStoredProc::Class(), "Params");
}

}  // namespace kestrune
