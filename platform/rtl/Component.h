#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"

namespace vcl {

class TLinkBase;

/// An event handler that a form file refers to by name; see `TComponent::PublishMethod`.
template <class Event>
struct TNamedHandler : Event {
  std::string Name;
};

/// A component lives on the stack, in a smart pointer or as a member, or belongs to an owner component.
/// Others refer to it through `TLink`, so any order of destruction is safe. For one thread at a time.
class TComponent : public TPersistent {
 public:
  TComponent() = default;
  /// Frees the owned components, the last first, and then clears the links to this one.
  ~TComponent() override;

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  const std::string& GetName() const { return FName; }
  /// Raises `EComponentError` for a name that is no identifier or that the owner already has.
  void SetName(std::string_view name);
  std::string GetNamePath() const override { return FName; }

  /// Makes a component that this one owns.
  template <class T, class... Args>
  T& Create(Args&&... args) {
    return static_cast<T&>(InsertComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  /// Takes `component` over; it is in a designer when this one is.
  TComponent& InsertComponent(std::unique_ptr<TComponent> component);
  /// Gives an owned component up; dropping the result frees it.
  std::unique_ptr<TComponent> RemoveComponent(TComponent& component);

  TComponent* GetOwner() const override { return FOwner; }
  int GetComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent& GetComponent(int index) const;
  /// The owned component of that name, whatever its case, or none.
  TComponent* FindComponent(std::string_view name) const;

  /// From the start of reading a form file until `Loaded`.
  bool IsLoading() const { return FLoading; }
  /// While its own properties are being read.
  bool IsReading() const { return FReading; }
  bool IsDesigning() const { return FDesigning; }
  bool IsDestroying() const { return FDestroying; }
  /// For this component and those it owns.
  void SetDesigning(bool designing);

  /// Offers a handler to the form file whose root this component is, and returns it. An event that holds the
  /// result is written under `name`; other handlers are not written.
  template <class Event>
  Event PublishMethod(std::string name, Event handler) {
    Event named = TNamedHandler<Event>{std::move(handler), name};
    FMethods[std::move(name)] = named;
    return named;
  }
  /// The event published under `name`, or none.
  const std::any* FindMethod(std::string_view name) const;

 protected:
  /// Called once the whole form file is read and its references are resolved. Overrides call this one first.
  virtual void Loaded();

  /// The components that a form file nests in this one, as a panel's controls. Those that the root or this
  /// one owns are written; once they are read, the root owns them all.
  virtual std::vector<TComponent*> GetChildren() const { return {}; }
  /// Called before a component's properties are read, with the one that it is nested in, or the root.
  virtual void SetParentComponent(TComponent& /*parent*/) {}

  /// Marks this component and those it owns as going. A destructor that does work calls it first.
  void Destroying();
  /// Frees the owned components now, for a destructor whose members their handlers still use.
  void DestroyComponents();

 private:
  friend class TLinkBase;
  friend class TReader;
  friend class TWriter;

  TComponent* FOwner = nullptr;
  std::string FName;
  bool FLoading = false;
  bool FReading = false;
  bool FDesigning = false;
  bool FDestroying = false;
  std::vector<std::unique_ptr<TComponent>> FComponents;
  std::vector<TLinkBase*> FLinks;
  std::map<std::string, std::any, std::less<>> FMethods;
};

/// What a component knows of the links to it; see `TLink`.
class TLinkBase {
 public:
  TLinkBase(const TLinkBase&) = delete;
  TLinkBase& operator=(const TLinkBase&) = delete;

 protected:
  explicit TLinkBase(std::function<void()> onCleared) : FOnCleared(std::move(onCleared)) {}
  ~TLinkBase() { Reset(nullptr); }

  void Reset(TComponent* target);
  TComponent* Target() const { return FTarget; }

 private:
  friend class TComponent;

  TComponent* FTarget = nullptr;
  std::function<void()> FOnCleared;
};

/// A pointer to a component that clears itself when the component goes, and then calls `onCleared`.
template <class T>
class TLink : TLinkBase {
 public:
  explicit TLink(std::function<void()> onCleared = {}) : TLinkBase(std::move(onCleared)) {}

  TLink& operator=(T* target) {
    Reset(target);
    return *this;
  }
  T* Get() const { return static_cast<T*>(Target()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Target() != nullptr; }
};

}  // namespace vcl
