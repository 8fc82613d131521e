#pragma once

/// The editors of the SQL Anywhere components.

#include "design/ZelProps.h"
#include "platform/ide/Editors.h"

namespace kestrune {

/// Shows the about box for a `TAsaSession`.
class TAsaAboutComponentEditor : public TVeluneAboutComponentEditor {
 public:
  using TVeluneAboutComponentEditor::TVeluneAboutComponentEditor;
  void Edit() override;
};

/// Logs a `TAsaLogin`'s session in from the designer.
class TAsaLoginComponentEditor : public vcl::TComponentEditor {
 public:
  using TComponentEditor::TComponentEditor;

  void Edit() override;
  void ExecuteVerb(int index) override;
  std::string GetVerb(int index) const override { return index == 0 ? "&Login..." : ""; }
  int GetVerbCount() const override { return 1; }
};

/// Offers the procedures of the first selected component's database as "owner.procedure", connecting its
/// session when needed.
class TAsaStoredProcNameProperty : public vcl::TStringProperty {
 public:
  using TStringProperty::TStringProperty;

  vcl::TPropertyAttributes GetAttributes() const override {
    return {vcl::paValueList, vcl::paMultiSelect, vcl::paSortList};
  }
  void GetValues(const std::function<void(std::string_view)>& add) override;
};

namespace ZelAsaEd {
/// Registers these editors, and those of a session's files and folder.
void Register();
}  // namespace ZelAsaEd

}  // namespace kestrune
