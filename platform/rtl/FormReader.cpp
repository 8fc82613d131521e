#include <algorithm>
#include <charconv>
#include <deque>

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormFile.h"
#include "platform/rtl/FormParser.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"

namespace vcl {
namespace {

using namespace syntax;

/// Runs one step of reading, and gives its error the line and what was being read.
void AtLine(int line, std::string_view subject, const auto& step) {
  try {
    step();
  } catch (const std::exception& error) {
    RaiseAtLine(line, Format("%s: %s", {subject, error.what()}));
  }
}

template <class T>
const T& As(const TValue& value) {
  if (!std::holds_alternative<T>(value)) detail::RaiseInvalidPropertyValue();
  return std::get<T>(value);
}

template <class T>
T NumberOf(std::string_view word, auto... base) {
  T number{};
  const auto result = std::from_chars(word.data(), word.data() + word.size(), number, base...);
  if (result.ec != std::errc() || result.ptr != word.data() + word.size())
    detail::RaiseInvalidPropertyValue();
  return number;
}

std::int64_t IntegerOf(std::string_view word) {
  return word.starts_with('$') ? NumberOf<std::int64_t>(word.substr(1), 16) : NumberOf<std::int64_t>(word);
}

std::int64_t OrdinalOf(std::string_view word, std::span<const std::string_view> names) {
  const auto found = std::ranges::find_if(names, [&](auto name) { return win::SameText(name, word); });
  if (found == names.end()) detail::RaiseInvalidPropertyValue();
  return found - names.begin();
}

Variant ValueFor(const TValueProp& property, const TValue& value) {
  using Kind = TValueProp::Kind;
  static constexpr std::string_view kBooleans[] = {"False", "True"};
  switch (property.Type) {
    case Kind::Boolean: return OrdinalOf(As<TWord>(value).Text, kBooleans) != 0;
    case Kind::Integer: return IntegerOf(As<TWord>(value).Text);
    case Kind::Float: return NumberOf<double>(As<TWord>(value).Text);
    case Kind::String: return As<std::string>(value);
    case Kind::Enumeration: return OrdinalOf(As<TWord>(value).Text, property.Names);
    case Kind::Set: break;
  }
  std::int64_t bits = 0;
  for (const std::string& word : As<TWordSet>(value).Words)
    bits |= std::int64_t{1} << OrdinalOf(word, property.Names);
  return bits;
}

bool IsNil(std::string_view word) { return win::SameText(word, "nil"); }

bool IsOfClass(const TClass* type, std::string_view name) {
  return type && (win::SameText(type->GetName(), name) || IsOfClass(type->GetParent(), name));
}

std::unique_ptr<TComponent> CreateComponent(const TBlock& block) {
  const TClass* type = FindClass(block.ClassName);
  if (!type) throw EReadError("The class is not registered");
  return type->Create();
}

/// Reads a property that is not published: a list's lines, or one that the object defines itself.
class TDefinedReader final : public TFiler {
 public:
  TDefinedReader(std::string_view name, const TValue& value) : FName(name), FValue(value) {}

  void ReadInto(TPersistent& object) {
    if (dynamic_cast<TStrings*>(&object) && win::SameText(FName, "Strings")) {
      TStrings lines;
      for (const std::string& line : As<TLines>(FValue)) lines.Add(line);
      return object.Assign(lines);
    }
    object.DefineProperties(*this);
    if (!FFound) throw EReadError("The property does not exist");
  }

  const TPersistent* GetAncestor() const override { return nullptr; }

  void DefineBinaryProperty(std::string_view name, TStreamProc read, TStreamProc, bool) override {
    if (!win::SameText(name, FName)) return;
    FFound = true;
    TMemoryStream stream(As<TBytes>(FValue));
    read(stream);
  }

 private:
  std::string_view FName;
  const TValue& FValue;
  bool FFound = false;
};

}  // namespace

/// One loading of a root. Unless `Finish` succeeds, it takes the components that it made away again.
class TReader {
 public:
  explicit TReader(TComponent& root) : FRoot(root) {}

  ~TReader() {
    for (const TLink<TComponent>& component : FRead)
      if (component) component->FLoading = false;
    for (; !FCreated.empty(); FCreated.pop_back()) {
      if (!FCreated.back() || FCreated.back()->GetOwner() != &FRoot) continue;
      FCreated.back()->Destroying();
      FRoot.RemoveComponent(*FCreated.back());
    }
  }

  void Read(const TBlock& form) {
    FRootName = form.Name;
    FSeen.clear();
    // A second form of the same kind under one owner does without the name.
    if (!form.Name.empty() && !(FRoot.GetOwner() && FRoot.GetOwner()->FindComponent(form.Name)))
      AtLine(form.Line, form.ClassName, [&] { FRoot.SetName(form.Name); });
    ReadBlock(form, FRoot, nullptr);
    for (const auto& resolve : std::exchange(FReferences, {})) resolve();
  }

  void Finish() {
    for (const TLink<TComponent>& component : FRead)
      if (component && component.Get() != &FRoot) component->Loaded();
    FRoot.Loaded();
    FCreated.clear();
  }

 private:
  struct TPlace {
    int Line;
    std::string Subject;
  };

  void ReadBlock(const TBlock& block, TComponent& component, TComponent* parent) {
    const ScopeExit done([&] {
      component.FReading = false;
      if (std::ranges::count(FRead, &component, &TLink<TComponent>::Get) == 0)
        FRead.emplace_back() = &component;
    });
    component.FLoading = true;
    component.FReading = true;
    const std::string& name = block.Name.empty() ? block.ClassName : block.Name;
    if (parent) AtLine(block.Line, name, [&] { component.SetParentComponent(*parent); });
    for (const TAssignment& assignment : block.Assignments) {
      const TPlace place{assignment.Line, name + '.' + assignment.Path};
      AtLine(place.Line, place.Subject, [&] { Assign(component, assignment.Path, assignment.Value, place); });
    }
    for (const TBlock& child : block.Children) ReadBlock(child, ChildFor(child), &component);
  }

  TComponent& ChildFor(const TBlock& block) {
    TComponent* child = FRoot.FindComponent(block.Name);
    AtLine(block.Line, child ? block.Name : block.ClassName, [&] {
      if (!child) {
        child = &FRoot.InsertComponent(CreateComponent(block));
        FCreated.emplace_back() = child;
        child->SetName(block.Name);
      } else if (std::ranges::count(FSeen, child) > 0) {
        throw EReadError("The name occurs twice");
      } else if (!IsOfClass(&child->ClassType(), block.ClassName)) {
        throw EReadError(Format("The component is no %s", {block.ClassName}));
      }
      FSeen.push_back(child);
    });
    return *child;
  }

  void Assign(TPersistent& object, std::string_view path, const TValue& value, const TPlace& place) {
    const std::size_t point = path.find('.');
    const TPropInfo* property = object.ClassType().FindProperty(path.substr(0, point));
    const auto* part = property ? std::get_if<TObjectProp>(&property->Access) : nullptr;
    if (part && point != std::string_view::npos)
      return Assign(part->Get(object), path.substr(point + 1), value, place);
    if (!property || point != std::string_view::npos) return TDefinedReader(path, value).ReadInto(object);

    if (const auto* plain = std::get_if<TValueProp>(&property->Access)) {
      plain->Set(object, ValueFor(*plain, value));
    } else if (const auto* event = std::get_if<TEventProp>(&property->Access)) {
      if (!event->Set(object, Handler(As<TWord>(value).Text)))
        throw EReadError("The handler is of another kind");
    } else if (const auto* reference = std::get_if<TReferenceProp>(&property->Access)) {
      FReferences.emplace_back([this, &object, reference, place, name = As<TWord>(value).Text] {
        AtLine(place.Line, place.Subject, [&] { reference->Set(object, Target(name)); });
      });
    } else {
      detail::RaiseInvalidPropertyValue();
    }
  }

  std::any Handler(std::string_view name) const {
    if (IsNil(name)) return {};
    if (const std::any* method = FRoot.FindMethod(name)) return *method;
    throw EReadError(Format("There is no handler named %s", {name}));
  }

  TComponent* Target(std::string_view name) const {
    if (IsNil(name)) return nullptr;
    if (TComponent* component = FRoot.FindComponent(name)) return component;
    if (win::SameText(name, FRootName)) return &FRoot;
    throw EReadError(Format("There is no component named %s", {name}));
  }

  TComponent& FRoot;
  // Links, because a handler that runs during `Loaded` may free a component.
  std::deque<TLink<TComponent>> FRead;  ///< In the order in which their blocks end.
  std::deque<TLink<TComponent>> FCreated;

  // Of the text being read.
  std::string FRootName;
  std::vector<const TComponent*> FSeen;
  std::vector<std::function<void()>> FReferences;
};

void ReadComponent(std::string_view text, TComponent& root) { ReadInheritedComponent({text}, root); }

void ReadInheritedComponent(std::initializer_list<std::string_view> texts, TComponent& root) {
  TReader reader(root);
  for (const std::string_view text : texts) reader.Read(Parse(text));
  reader.Finish();
}

std::unique_ptr<TComponent> ReadComponent(std::string_view text) {
  const TBlock form = Parse(text);
  std::unique_ptr<TComponent> root;
  AtLine(form.Line, form.ClassName, [&] { root = CreateComponent(form); });
  TReader reader(*root);
  reader.Read(form);
  reader.Finish();
  return root;
}

}  // namespace vcl
