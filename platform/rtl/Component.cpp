#include "platform/rtl/Component.h"

#include <algorithm>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"

namespace vcl {
namespace {

void CheckNameIsFree(const TComponent& owner, const TComponent& component, std::string_view name) {
  if (const TComponent* holder = owner.FindComponent(name); holder && holder != &component)
    throw EComponentError(Format("A component named %s already exists", {name}));
}

}  // namespace

TComponent::~TComponent() {
  Destroying();
  DestroyComponents();
  // A link's handler may reset or free any link, itself included.
  while (!FLinks.empty()) {
    TLinkBase& link = *FLinks.back();
    FLinks.pop_back();
    link.FTarget = nullptr;
    try {
      Fire(link.FOnCleared);
    } catch (...) {
      ApplicationHandleException(nullptr);
    }
  }
}

const TClass& TComponent::Class() {
  static const auto info = DescribeClass<TComponent, TPersistent>("TComponent");
  return info;
}

void TComponent::SetName(std::string_view name) {
  if (!name.empty() && !IsValidIdent(name))
    throw EComponentError(Format("'%s' is not a valid component name", {name}));
  if (FOwner) CheckNameIsFree(*FOwner, *this, name);
  FName = name;
}

TComponent& TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  CheckNameIsFree(*this, *component, component->FName);
  component->FOwner = this;
  if (IsDesigning()) component->SetDesigning(true);
  return *FComponents.emplace_back(std::move(component));
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent& component) {
  const auto found = std::ranges::find(FComponents, &component, &std::unique_ptr<TComponent>::get);
  if (found == FComponents.end())
    throw EComponentError(Format("%s does not belong to %s", {component.ClassName(), ClassName()}));
  std::unique_ptr<TComponent> removed = std::move(*found);
  FComponents.erase(found);
  removed->FOwner = nullptr;
  return removed;
}

TComponent& TComponent::GetComponent(int index) const {
  CheckListIndex(index, GetComponentCount());
  return *FComponents[index];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& component : FComponents)
    if (win::SameText(component->FName, name)) return component.get();
  return nullptr;
}

void TComponent::SetDesigning(bool designing) {
  FDesigning = designing;
  for (const auto& component : FComponents) component->SetDesigning(designing);
}

const std::any* TComponent::FindMethod(std::string_view name) const {
  for (const auto& [published, method] : FMethods)
    if (win::SameText(published, name)) return &method;
  return nullptr;
}

void TComponent::Loaded() { FLoading = false; }

void TComponent::Destroying() {
  FDestroying = true;
  for (const auto& component : FComponents) component->Destroying();
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    // Out of the list first: its destructor may walk or change the list.
    const std::unique_ptr<TComponent> last = std::move(FComponents.back());
    FComponents.pop_back();
    last->Destroying();
  }
}

void TLinkBase::Reset(TComponent* target) {
  if (target == FTarget) return;
  if (target) target->FLinks.push_back(this);
  if (FTarget) std::erase(FTarget->FLinks, this);
  FTarget = target;
}

}  // namespace vcl
