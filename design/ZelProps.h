#pragma once

/// Editors that a database layer's design-time unit registers for its own components. A cancelled dialog
/// leaves the property as it is.

#include "platform/ide/Editors.h"

namespace kestrune {

/// A string property that is chosen in a dialog.
class TVeluneDialogProperty : public vcl::TStringProperty {
 public:
  using TStringProperty::TStringProperty;
  vcl::TPropertyAttributes GetAttributes() const override { return {vcl::paDialog, vcl::paRevertable}; }
};

/// Takes a database file's full name.
class TVeluneDBFileProperty : public TVeluneDialogProperty {
 public:
  using TVeluneDialogProperty::TVeluneDialogProperty;
  void Edit() override;
};

/// Takes a client library's file name, without its folder.
class TVeluneLibFileProperty : public TVeluneDialogProperty {
 public:
  using TVeluneDialogProperty::TVeluneDialogProperty;
  void Edit() override;
};

/// Takes a folder.
class TVelunePathProperty : public TVeluneDialogProperty {
 public:
  using TVeluneDialogProperty::TVeluneDialogProperty;
  void Edit() override;
};

/// Gives a component the About verb; a subclass's `Edit` shows the box.
class TVeluneAboutComponentEditor : public vcl::TComponentEditor {
 public:
  using TComponentEditor::TComponentEditor;

  void ExecuteVerb(int index) override;
  std::string GetVerb(int index) const override;
  int GetVerbCount() const override { return 1; }
};

}  // namespace kestrune
