#pragma once

/// The editor of a query dataset's `Params`.

#include "design/CustomParamsDlg.h"
#include "platform/ide/Editors.h"

namespace kestrune {

/// Edits a dataset's own list. Closed with anything but OK, it gives back exactly the list that it was
/// handed.
class TVeluneParamsDlg : public TVeluneCustomParamsDlg {
 public:
  TVeluneParamsDlg();

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  /// Rebuilds the list from the dataset's SQL text.
  vcl::TButton& btnReset = Named<vcl::TButton>("btnReset");

 private:
  void SetParams(TVeluneParams& params) override;
  void FormClose();
  void btnResetClick();

  TVeluneParams FOrigParams;
};

/// Shows that dialog, and marks the designer on OK.
class TVeluneParamsProperty : public vcl::TClassProperty<TVeluneParams> {
 public:
  using TClassProperty::TClassProperty;

  void Edit() override;
  vcl::TPropertyAttributes GetAttributes() const override { return {vcl::paDialog}; }
};

namespace ZelPrmEd {
/// For the `Params` of every `TVeluneCustomDataset`.
void Register();
}  // namespace ZelPrmEd

}  // namespace kestrune
