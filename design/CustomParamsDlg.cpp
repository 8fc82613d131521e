#include "design/CustomParamsDlg.h"

#include "platform/forms/Application.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"

namespace kestrune {
namespace {

constexpr int kMaxParams = 255;

/// The values of `TVeluneParamDataType`, by their ordinals.
constexpr std::string_view kDataTypeNames[] = {
    "vtUnknown", "vtString",   "vtInteger", "vtInt64",  "vtFloat", "vtCurrency", "vtDate",
    "vtTime",    "vtDateTime", "vtBoolean", "vtBinary", "vtMemo",  "vtBlob"};
static_assert(std::size(kDataTypeNames) == vtBlob + 1);

}  // namespace

TVeluneCustomParamsDlg::TVeluneCustomParamsDlg(std::string_view layout) : TForm(layout) {
  using Self = TVeluneCustomParamsDlg;
  lbParamNames.OnClick = Handler(&Self::lbParamNamesClick);
  edParamName.OnChange = Handler(&Self::edParamNameChange);
  cbDataType.OnChange = Handler(&Self::cbDataTypeChange);
  edParamValue.OnEnter = Handler(&Self::edParamValueEnter);
  edParamValue.OnExit = Handler(&Self::edParamValueExit);
  cbNull.OnClick = Handler(&Self::cbNullClick);
  btnNew.OnClick = Handler(&Self::btnNewClick);
  btnDelete.OnClick = Handler(&Self::btnDeleteClick);
  btnHelp.OnClick = Handler(&Self::btnHelpClick);
  FormCreate();
}

void TVeluneCustomParamsDlg::FormCreate() {
  for (const std::string_view name : kDataTypeNames) cbDataType.GetItems().Add(name);
}

void TVeluneCustomParamsDlg::SetParams(TVeluneParams& params) {
  FParams = &params;
  ShowParamsFrom(0);
}

TVeluneParams& TVeluneCustomParamsDlg::Params() const {
  if (!FParams) throw vcl::EInvalidOperation("The dialog was given no parameters to edit");
  return *FParams;
}

TVeluneParam* TVeluneCustomParamsDlg::SelectedParam() const {
  const int index = lbParamNames.GetItemIndex();
  return index < 0 ? nullptr : &Params().GetParam(index);
}

void TVeluneCustomParamsDlg::ShowParamList() {
  vcl::TStrings aliases;
  for (int i = 0; i < Params().GetCount(); ++i) aliases.Add(Params().GetParam(i).GetAlias());
  lbParamNames.GetItems().Assign(aliases);
}

void TVeluneCustomParamsDlg::ShowParamsFrom(int index) {
  ShowParamList();
  lbParamNames.SetItemIndex(index);
  lbParamNamesClick();
}

void TVeluneCustomParamsDlg::ShowParam(const TVeluneParam* param) {
  edParamName.SetText(param ? param->GetAlias() : "");
  cbDataType.SetItemIndex(param ? param->GetDataType() : -1);
  edParamValue.SetText(param && param->GetDataType() != vtUnknown ? param->GetAsString() : "");
  SetNull(param && param->IsNull());
}

void TVeluneCustomParamsDlg::CheckControlsEnabled(const TVeluneParam* param) {
  for (vcl::TControl* control :
       std::initializer_list<vcl::TControl*>{&edParamName, &cbDataType, &edParamValue, &cbNull, &btnDelete})
    control->SetEnabled(param != nullptr);
}

void TVeluneCustomParamsDlg::lbParamNamesClick() {
  ShowParam(SelectedParam());
  CheckControlsEnabled(SelectedParam());
}

void TVeluneCustomParamsDlg::edParamNameChange() {
  TVeluneParam* param = SelectedParam();
  if (!param) return;
  param->SetAlias(edParamName.GetText());
  ShowParamList();
}

void TVeluneCustomParamsDlg::cbDataTypeChange() {
  TVeluneParam* param = SelectedParam();
  if (!param) return;
  param->SetDataType(static_cast<TVeluneParamDataType>(cbDataType.GetItemIndex()));
  edParamValue.SetText("");
  param->SetText("");
  SetNull(param->IsNull());
}

void TVeluneCustomParamsDlg::edParamValueExit() {
  TVeluneParam* param = SelectedParam();
  if (!param || edParamValue.GetText() == FOldValue) return;
  param->SetText(edParamValue.GetText());
  SetNull(param->IsNull());
}

void TVeluneCustomParamsDlg::cbNullClick() {
  TVeluneParam* param = SelectedParam();
  if (!param) return;
  if (cbNull.GetChecked())
    param->Clear();
  else
    param->SetText(edParamValue.GetText());
  edParamValue.SetText("");
}

void TVeluneCustomParamsDlg::btnNewClick() {
  const int count = Params().GetCount();
  if (count >= kMaxParams) return;
  // A name that another parameter has would make the new line stand for that one; one that another line shows
  // would look so.
  const auto taken = [this](std::string_view name) {
    for (int i = 0; i < Params().GetCount(); ++i)
      if (win::SameText(Params().GetParam(i).GetAlias(), name)) return true;
    return Params().FindParam(name) != nullptr;
  };
  std::string name;
  for (int number = count + 1; name.empty() || taken(name); ++number) name = vcl::Format("p%d", {number});
  Params().CreateParam(name);
  ShowParamsFrom(count);
}

void TVeluneCustomParamsDlg::btnDeleteClick() {
  // By position: where a name repeats, the selected line stands for the first one, which holds the value.
  Params().Delete(lbParamNames.GetItemIndex());
  ShowParamsFrom(0);
}

void TVeluneCustomParamsDlg::btnHelpClick() { vcl::Application().HelpJump("Params_Property"); }

}  // namespace kestrune
