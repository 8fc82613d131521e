#pragma once

#include <string>
#include <string_view>

#include "dataset/Params.h"
#include "platform/forms/Form.h"
#include "platform/forms/InputControls.h"

namespace kestrune {

/// What the parameter dialogs of queries and of stored procedures share: a list of parameters beside the
/// selected one's name, type and value. Every change goes into the list at once. New names its line "p" and
/// the count of lines that it makes, or the next number that no parameter has yet, so that the line edits a
/// parameter of its own.
class TVeluneCustomParamsDlg : public vcl::TForm {
 public:
  /// Hands over the list to edit, which must outlive the dialog. Call it before showing the dialog.
  void SetVeluneParams(TVeluneParams& params) { SetParams(params); }

  vcl::TListBox& lbParamNames = Named<vcl::TListBox>("lbParamNames");
  vcl::TEdit& edParamName = Named<vcl::TEdit>("edParamName");
  vcl::TComboBox& cbDataType = Named<vcl::TComboBox>("cbDataType");
  vcl::TEdit& edParamValue = Named<vcl::TEdit>("edParamValue");
  vcl::TCheckBox& cbNull = Named<vcl::TCheckBox>("cbNull");
  vcl::TButton& btnNew = Named<vcl::TButton>("btnNew");
  vcl::TButton& btnDelete = Named<vcl::TButton>("btnDelete");
  vcl::TButton& btnOK = Named<vcl::TButton>("btnOK");
  vcl::TButton& btnCancel = Named<vcl::TButton>("btnCancel");
  vcl::TButton& btnHelp = Named<vcl::TButton>("btnHelp");

 protected:
  explicit TVeluneCustomParamsDlg(std::string_view layout);

  virtual void SetParams(TVeluneParams& params);
  /// Raises `EInvalidOperation` before a list was handed over.
  TVeluneParams& Params() const;
  /// None when no line is selected.
  TVeluneParam* SelectedParam() const;

  /// Fills the list box anew and shows the parameter at `index`, if there is one.
  void ShowParamsFrom(int index);
  /// Fill in and enable the controls for `param`, which may be none.
  virtual void ShowParam(const TVeluneParam* param);
  virtual void CheckControlsEnabled(const TVeluneParam* param);

 private:
  void FormCreate();
  void ShowParamList();
  void SetNull(bool value) { cbNull.SetChecked(value); }

  void lbParamNamesClick();
  void edParamNameChange();
  void cbDataTypeChange();
  void edParamValueEnter() { FOldValue = edParamValue.GetText(); }
  void edParamValueExit();
  void cbNullClick();
  void btnNewClick();
  void btnDeleteClick();
  void btnHelpClick();

  TVeluneParams* FParams = nullptr;
  std::string FOldValue;
};

}  // namespace kestrune
