#pragma once

/// What is known of a class at run time: its name, its parent and one table of its published properties,
/// which form files and editors read.
///
///     const vcl::TClass& TLamp::Class() {
///       static const auto info = vcl::DescribeClass<TLamp, vcl::TComponent>("TLamp", {
///           vcl::Property("Lit", &TLamp::GetLit, &TLamp::SetLit, false),
///           vcl::Property("Switch", &TLamp::GetSwitch, &TLamp::SetSwitch),
///           vcl::Event("OnBlown", &TLamp::OnBlown),
///       });
///       return info;
///     }
///
/// A published enumeration, or the element of a published set, has a function
/// `std::span<const std::string_view> EnumNames(TheEnum)` beside it that names its values from 0.

#include <any>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Variant.h"

namespace vcl {

/// A Boolean, number, text, enumeration (as its ordinal) or set (as its bits).
struct TValueProp {
  enum class Kind { Boolean, Integer, Float, String, Enumeration, Set };

  Kind Type;
  std::span<const std::string_view> Names;  ///< Of an enumeration's values or a set's elements.
  Variant Default;                          ///< Not stored in a form file.
  std::function<Variant(const TPersistent&)> Get;
  std::function<void(TPersistent&, const Variant&)> Set;
};

/// A reference to another component.
struct TReferenceProp {
  std::function<TComponent*(const TPersistent&)> Get;
  /// Raises `EConvertError` for a component of another class.
  std::function<void(TPersistent&, TComponent*)> Set;
};

/// An object that is a part of its holder, such as a string list.
struct TObjectProp {
  const TClass& (*Type)();
  std::function<TPersistent&(TPersistent&)> Get;
};

struct TEventProp {
  /// The name under which the handler was published; empty when it has none.
  std::function<std::string(const TPersistent&)> GetName;
  /// Takes a result of `TComponent::FindMethod`, or an empty value to clear the event; false when that is
  /// another type of event.
  std::function<bool(TPersistent&, const std::any&)> Set;
};

struct TPropInfo {
  std::string_view Name;
  std::variant<TValueProp, TReferenceProp, TObjectProp, TEventProp> Access;
};

/// A class as a value. There is one object for each class, so addresses compare.
class TClass {
 public:
  using Factory = std::unique_ptr<TComponent> (*)();

  TClass(std::string_view name, const TClass* parent, Factory factory, std::vector<TPropInfo> properties);
  /// Takes the class's registration back, as when its package is unloaded.
  ~TClass();
  TClass(const TClass&) = delete;
  TClass& operator=(const TClass&) = delete;

  std::string_view GetName() const { return FName; }
  const TClass* GetParent() const { return FParent; }
  /// True for the class itself too.
  bool InheritsFrom(const TClass& ancestor) const;

  /// A new component of this class; raises `EComponentError` when it is abstract or no component.
  std::unique_ptr<TComponent> Create() const;

  /// The inherited ones first; one that is published again keeps its place.
  std::vector<const TPropInfo*> GetProperties() const;
  /// Without regard to case; none when there is no such property.
  const TPropInfo* FindProperty(std::string_view name) const;

 private:
  std::string_view FName;
  const TClass* FParent;
  Factory FFactory;
  std::vector<TPropInfo> FProperties;
};

template <class T, class Parent>
TClass DescribeClass(std::string_view name, std::vector<TPropInfo> properties = {}) {
  static_assert(std::is_base_of_v<Parent, T>);
  TClass::Factory factory = nullptr;
  if constexpr (std::is_base_of_v<TComponent, T> && std::is_default_constructible_v<T>)
    factory = []() -> std::unique_ptr<TComponent> { return std::make_unique<T>(); };
  return {name, &Parent::Class(), factory, std::move(properties)};
}

/// Lets form files name these classes.
void RegisterClasses(std::initializer_list<const TClass*> classes);
/// A registered class, without regard to case, or none.
const TClass* FindClass(std::string_view name);

/// Registers the classes and, inside an IDE, puts them on a palette page.
void RegisterComponents(std::string_view page, std::initializer_list<const TClass*> classes);
/// How an IDE hears of `RegisterComponents`.
extern std::function<void(std::string_view page, const TClass& component)> RegisterComponentsProc;

namespace detail {

template <class T>
concept IsSet = std::same_as<T, Set<typename T::Element>>;

template <class T>
Variant ToVariant(const T& value) {
  if constexpr (IsSet<T>)
    return std::int64_t{value.ToBits()};
  else if constexpr (std::is_enum_v<T> || (std::is_integral_v<T> && !std::same_as<T, bool>))
    return static_cast<std::int64_t>(value);
  else
    return value;
}

[[noreturn]] void RaiseInvalidPropertyValue();

template <class T>
T FromVariant(const Variant& value) {
  if constexpr (std::same_as<T, bool>) {
    return value.ToBoolean();
  } else if constexpr (IsSet<T>) {
    return T::FromBits(static_cast<std::uint32_t>(value.ToInt64()));
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<T>(value.ToInteger());
  } else if constexpr (std::is_integral_v<T>) {
    if (!std::in_range<T>(value.ToInt64())) RaiseInvalidPropertyValue();
    return static_cast<T>(value.ToInt64());
  } else if constexpr (std::is_floating_point_v<T>) {
    return value.ToDouble();
  } else {
    return value.ToString();
  }
}

template <class T>
TValueProp DescribeValue() {
  using Kind = TValueProp::Kind;
  if constexpr (std::same_as<T, bool>)
    return {Kind::Boolean};
  else if constexpr (IsSet<T>)
    return {Kind::Set, EnumNames(typename T::Element{})};
  else if constexpr (std::is_enum_v<T>)
    return {Kind::Enumeration, EnumNames(T{})};
  else
    return {std::is_integral_v<T> ? Kind::Integer : std::is_floating_point_v<T> ? Kind::Float : Kind::String};
}

}  // namespace detail

/// A value with its default (else zero, false or empty), or, when the getter gives a pointer, a reference.
template <class G, class Result, class S, class Argument, class T = std::remove_cvref_t<Result>>
TPropInfo Property(std::string_view name, Result (G::*getter)() const, void (S::*setter)(Argument),
                   std::type_identity_t<T> defaultValue = {}) {
  if constexpr (std::is_pointer_v<T>) {
    return {name, TReferenceProp{[=](const TPersistent& o) { return (static_cast<const G&>(o).*getter)(); },
                                 [=](TPersistent& o, TComponent* target) {
                                   auto* typed = dynamic_cast<T>(target);
                                   if (target && !typed) detail::RaiseInvalidPropertyValue();
                                   (static_cast<S&>(o).*setter)(typed);
                                 }}};
  } else {
    TValueProp value = detail::DescribeValue<T>();
    value.Default = detail::ToVariant(defaultValue);
    value.Get = [=](const TPersistent& o) { return detail::ToVariant((static_cast<const G&>(o).*getter)()); };
    value.Set = [=](TPersistent& o, const Variant& v) {
      (static_cast<S&>(o).*setter)(detail::FromVariant<T>(v));
    };
    return {name, std::move(value)};
  }
}

/// An object that is a part of its holder; it is read in place.
template <class G, class T>
TPropInfo ObjectProperty(std::string_view name, T& (G::*getter)()) {
  return {name, TObjectProp{&T::Class,
                            [=](TPersistent& o) -> TPersistent& { return (static_cast<G&>(o).*getter)(); }}};
}

namespace detail {

template <class Holder, class E>
TPropInfo DescribeEvent(std::string_view name, auto get, auto set) {
  return {name, TEventProp{[=](const TPersistent& o) {
                             const E& event = std::invoke(get, static_cast<const Holder&>(o));
                             const auto* named = event.template target<TNamedHandler<E>>();
                             return named ? named->Name : std::string();
                           },
                           [=](TPersistent& o, const std::any& method) {
                             const E none;
                             const E* handler = method.has_value() ? std::any_cast<E>(&method) : &none;
                             if (handler) std::invoke(set, static_cast<Holder&>(o), *handler);
                             return handler != nullptr;
                           }}};
}

}  // namespace detail

/// An event that is a public member.
template <class Holder, class E>
TPropInfo Event(std::string_view name, E Holder::*member) {
  return detail::DescribeEvent<Holder, E>(name, member,
                                          [=](Holder& o, const E& handler) { o.*member = handler; });
}

/// An event that has accessors.
template <class Holder, class E, class Setter>
TPropInfo Event(std::string_view name, const E& (Holder::*getter)() const, Setter setter) {
  return detail::DescribeEvent<Holder, E>(name, getter, setter);
}

}  // namespace vcl
