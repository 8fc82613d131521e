#pragma once

/// The editors that packages offer for their components and properties, and how an IDE finds them.
/// For the main thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Properties.h"
#include "platform/rtl/Set.h"

namespace vcl {

/// Stands for the form or data module that is being designed.
class TDesigner {
 public:
  /// Marks it as having changes that are not saved.
  void Modified() { FModified = true; }
  bool IsModified() const { return FModified; }

 private:
  bool FModified = false;
};

/// Gives a component the verbs of its context menu. It must not outlive the designer or the component.
class TComponentEditor {
 public:
  TComponentEditor(TDesigner& designer, TComponent& component) : FDesigner(designer), FComponent(component) {}
  virtual ~TComponentEditor() = default;

  /// What a double click on the component does.
  virtual void Edit() = 0;
  virtual void ExecuteVerb(int index) = 0;
  virtual std::string GetVerb(int index) const = 0;
  virtual int GetVerbCount() const = 0;

 protected:
  TDesigner& GetDesigner() const { return FDesigner; }
  TComponent& GetComponent() const { return FComponent; }

 private:
  TDesigner& FDesigner;
  TComponent& FComponent;
};

enum TPropertyAttribute {
  paValueList,    ///< `GetValues` fills a drop-down list.
  paSortList,     ///< The IDE sorts that list.
  paDialog,       ///< A button calls `Edit`.
  paMultiSelect,  ///< Works on several components at once.
  paRevertable,   ///< The value can be set back to the inherited one.
};
using TPropertyAttributes = Set<TPropertyAttribute>;

/// The components that are selected in the designer.
using TSelection = std::vector<TComponent*>;

/// Edits one property of the selected components. It must not outlive the designer or any of them.
class TPropertyEditor {
 public:
  TPropertyEditor(TDesigner& designer, TSelection selection, const TPropInfo& property)
      : FDesigner(designer), FSelection(std::move(selection)), FProperty(property) {}
  virtual ~TPropertyEditor() = default;

  virtual TPropertyAttributes GetAttributes() const = 0;
  virtual void Edit() {}
  virtual void GetValues(const std::function<void(std::string_view value)>& /*add*/) {}

 protected:
  TComponent& GetFirstComponent() const { return *FSelection.front(); }
  const TSelection& GetSelection() const { return FSelection; }
  const TPropInfo& GetPropInfo() const { return FProperty; }
  void Modified() { FDesigner.Modified(); }

 private:
  TDesigner& FDesigner;
  TSelection FSelection;
  const TPropInfo& FProperty;
};

/// Edits a property that is a text.
class TStringProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;

  static bool CanEdit(const TPropInfo& property);

  /// The first component's.
  std::string GetValue() const;
  /// For every component; marks the designer.
  void SetValue(std::string_view value);
};

/// Edits a property that is an object of class `T`.
template <class T>
class TClassProperty : public TPropertyEditor {
 public:
  using TPropertyEditor::TPropertyEditor;

  static bool CanEdit(const TPropInfo& property) {
    const auto* object = std::get_if<TObjectProp>(&property.Access);
    return object && object->Type().InheritsFrom(T::Class());
  }

 protected:
  /// The first component's.
  T& GetObject() const {
    return static_cast<T&>(std::get<TObjectProp>(GetPropInfo().Access).Get(GetFirstComponent()));
  }
};

/// The editor that was registered for the component's nearest class, or none. A later registration for the
/// same class wins.
std::unique_ptr<TComponentEditor> FindComponentEditor(TDesigner& designer, TComponent& component);

/// The same for a published property. Several components have an editor only when they share the property
/// and the editor, and that has `paMultiSelect`.
std::unique_ptr<TPropertyEditor> FindPropertyEditor(TDesigner& designer, const TSelection& selection,
                                                    std::string_view propertyName);

namespace detail {

struct TComponentEditorEntry {
  const TClass* ComponentClass;
  std::unique_ptr<TComponentEditor> (*Create)(TDesigner&, TComponent&);
};

struct TPropertyEditorEntry {
  const TClass* ComponentClass;
  std::string PropertyName;
  bool (*CanEdit)(const TPropInfo&);
  std::unique_ptr<TPropertyEditor> (*Create)(TDesigner&, const TSelection&, const TPropInfo&);
};

void Register(TComponentEditorEntry entry);
void Register(TPropertyEditorEntry entry);

template <class Base, class Editor, class... Args>
std::unique_ptr<Base> MakeEditor(Args... args) {
  return std::make_unique<Editor>(args...);
}

}  // namespace detail

/// For components of that class and its descendants.
template <class Editor>
void RegisterComponentEditor(const TClass& componentClass) {
  detail::Register({&componentClass, &detail::MakeEditor<TComponentEditor, Editor>});
}

/// For their property of that name, when it has the type that `Editor` edits.
template <class Editor>
void RegisterPropertyEditor(const TClass& componentClass, std::string propertyName) {
  detail::Register({&componentClass, std::move(propertyName), &Editor::CanEdit,
                    &detail::MakeEditor<TPropertyEditor, Editor>});
}

}  // namespace vcl
