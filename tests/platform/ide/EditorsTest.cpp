/*
 * Checks how a property editor is chosen for a selection of components, and that loading a package
 * fails with a clear error. The fixture registers editors that differ only in their attributes, so
 * the type of the editor found tells which registration won.
 */
#include "platform/forms/InputControls.h"
#include "platform/ide/Editors.h"
#include "platform/ide/Package.h"
#include "tests/support/Testing.h"

namespace vcl {
namespace {

template <TPropertyAttribute... kAttributes>
struct TextEditor : TStringProperty {
  using TStringProperty::TStringProperty;
  // The template arguments become the attribute set, which makes each list of attributes a
  // distinct editor type.
  TPropertyAttributes GetAttributes() const override { return {kAttributes...}; }
};
using SharedEditor = TextEditor<paMultiSelect>;
using SingleEditor = TextEditor<paDialog>;

template <class Editor>
bool Is(const std::unique_ptr<TPropertyEditor>& editor) {
  // A null editor also gives false, so this never passes when none was found.
  return dynamic_cast<Editor*>(editor.get()) != nullptr;
}

class PropertyEditors : public testing::Test {
 protected:
  PropertyEditors() {
    RegisterPropertyEditor<SharedEditor>(TButton::Class(), "Caption");
    // The same property in another case: names are compared without case, and this later
    // registration wins over the one before it.
    RegisterPropertyEditor<SingleEditor>(TButton::Class(), "caption");
    RegisterPropertyEditor<SharedEditor>(TControl::Class(), "Caption");
    // Width is not a string, so this string editor must not be offered for it although class and
    // name match.
    RegisterPropertyEditor<SharedEditor>(TControl::Class(), "Width");
  }

  auto Find(const TSelection& selection, std::string_view name) {
    return FindPropertyEditor(designer, selection, name);
  }

  TDesigner designer;
  TButton button, otherButton;
  TCheckBox box;
  TEdit edit;
};

TEST_F(PropertyEditors, AreFoundByTheNearestClassTheNameAndTheType) {
  EXPECT_TRUE(Is<SingleEditor>(Find({&button}, "Caption")));
  EXPECT_TRUE(Is<SharedEditor>(Find({&box}, "Caption")));
  EXPECT_FALSE(Find({&box}, "Width"));
  EXPECT_FALSE(Find({&edit}, "Text"));
  EXPECT_FALSE(Find({&box}, "Nonsense"));
  EXPECT_FALSE(Find({}, "Caption"));
}

TEST_F(PropertyEditors, WorkOnSeveralComponentsOnlyWhenAllShareOneThatCan) {
  TComponent plain;
  // Both buttons lead to SingleEditor, which lacks paMultiSelect.
  EXPECT_FALSE(Find({&button, &otherButton}, "Caption"));
  // The check box leads to SharedEditor and the button to SingleEditor, so they have no editor in
  // common.
  EXPECT_FALSE(Find({&box, &button}, "Caption"));
  EXPECT_FALSE(Find({&box, &plain}, "Caption"));
  EXPECT_FALSE(designer.IsModified());

  // The temporary editor lives until the end of this statement, long enough for SetValue to write
  // to both components.
  dynamic_cast<TStringProperty&>(*Find({&box, &edit}, "Caption")).SetValue("both");
  EXPECT_EQ(box.GetCaption() + edit.GetCaption(), "bothboth");
  EXPECT_TRUE(designer.IsModified());
}

TEST(Package, MustExistAndBeOne) {
  EXPECT_RAISES(LoadPackage("libMissing.so"), EPackageError, "Cannot load package libMissing.so");
  EXPECT_RAISES(LoadPackage("libKestrunePlatform.so"), EPackageError, "is not a package");
}

}  // namespace
}  // namespace vcl
