#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vcl {

class TClass;
class TFiler;

/// The base of objects that have an identity; they are neither copied nor moved.
///
/// A class that has a name at run time, published properties or a place in form files declares `Class` and
/// `ClassType` as here, and defines `Class` with `DescribeClass` (see Properties.h).
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TClass& Class();
  virtual const TClass& ClassType() const { return Class(); }
  std::string_view ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

namespace detail {

/// Calls the handler through a copy of the event, apart from the question whether there is one.
template <class Event, class... Args>
[[gnu::noinline]] void CallHandler(const Event& event, Args&&... args) {
  Event{event}(std::forward<Args>(args)...);
}

}  // namespace detail

/// Calls an event's handler, if it has one. The handler may replace or clear the event while it runs. In
/// line, as most events that are fired have none.
template <class Event, class... Args>
void Fire(const Event& event, Args&&... args) {
  if (event) detail::CallHandler(event, std::forward<Args>(args)...);
}

/// An object whose content can be assigned from another and stored in a form file.
class TPersistent : public TObject {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// By default asks `source` to assign itself to this object.
  virtual void Assign(const TPersistent& source) { source.AssignTo(*this); }

  /// The object that this one is a part of, if any.
  virtual TPersistent* GetOwner() const { return nullptr; }

  /// The class name, after the owner's name path and a point when there is one.
  virtual std::string GetNamePath() const;

  /// Names to `filer` what a form file holds besides the published properties.
  virtual void DefineProperties(TFiler& /*filer*/) {}

 protected:
  /// By default raises `EConvertError`.
  virtual void AssignTo(TPersistent& dest) const;
};

}  // namespace vcl
