#pragma once

#include <algorithm>
#include <vector>

namespace vcl {

class TWatch;

/// A member that tells the running operations of its object when a handler destroys that object.
class TLifetime {
 public:
  TLifetime() = default;
  TLifetime(const TLifetime&) = delete;
  TLifetime& operator=(const TLifetime&) = delete;
  inline ~TLifetime();

 private:
  friend class TWatch;

  TWatch* FInnermost = nullptr;
};

/// Stands on the stack of an operation that calls handlers. Unlike a `TLink`, it is cheap enough for every
/// row.
class TWatch {
 public:
  explicit TWatch(TLifetime& lifetime) : FLifetime(&lifetime), FOuter(lifetime.FInnermost) {
    lifetime.FInnermost = this;
  }
  TWatch(const TWatch&) = delete;
  TWatch& operator=(const TWatch&) = delete;
  ~TWatch() {
    if (FLifetime) FLifetime->FInnermost = FOuter;
  }

  bool IsAlive() const { return FLifetime != nullptr; }

  /// Visits the items of a list that the watched object holds. A visit may add or remove items, or destroy
  /// the object.
  template <class T>
  void ForEach(const std::vector<T*>& items, auto visit) const {
    for (T* item : std::vector(items))
      if (IsAlive() && std::ranges::find(items, item) != items.end()) visit(*item);
  }

 private:
  friend class TLifetime;

  TLifetime* FLifetime;
  TWatch* FOuter;
};

TLifetime::~TLifetime() {
  for (TWatch* watch = FInnermost; watch; watch = watch->FOuter) watch->FLifetime = nullptr;
}

}  // namespace vcl
