#pragma once

/// The editor of a stored procedure's `Params`.

#include "design/CustomParamsDlg.h"
#include "platform/ide/Editors.h"

namespace kestrune {

/// Edits a working copy, in which each parameter also has a direction. Only inputs take a value.
class TVeluneProcParamsDlg : public TVeluneCustomParamsDlg {
 public:
  TVeluneProcParamsDlg();

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  /// With a name, the catalogue says which parameters there are, and none can be added or deleted.
  const std::string& GetStoredProcName() const { return FStoredProcName; }
  void SetStoredProcName(std::string_view name);

  vcl::TComboBox& cbParamType = Named<vcl::TComboBox>("cbParamType");

 private:
  void ShowParam(const TVeluneParam* param) override;
  void CheckControlsEnabled(const TVeluneParam* param) override;
  void cbParamTypeChange();

  std::string FStoredProcName;
};

/// Shows that dialog on an exact copy, which the procedure takes on OK. Connects to discover the parameters
/// when the procedure has none yet; any other close leaves its list as it was, empty.
class TVeluneProcParamsProperty : public vcl::TClassProperty<TVeluneParams> {
 public:
  using TClassProperty::TClassProperty;

  void Edit() override;
  vcl::TPropertyAttributes GetAttributes() const override { return {vcl::paDialog}; }
};

namespace ZelPrcEd {
/// For the `Params` of every `TVeluneCustomStoredProc`.
void Register();
}  // namespace ZelPrcEd

}  // namespace kestrune
