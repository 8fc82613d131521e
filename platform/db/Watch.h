#pragma once

/// For code that calls handlers, any of which may destroy the caller or its listeners.

#include <algorithm>
#include <vector>

#include "platform/rtl/Scope.h"

namespace vcl {

class TWatch;

/// A member that tells the running operations of its object when that object is destroyed.
class TLifetime {
 public:
  TLifetime() = default;
  TLifetime(const TLifetime&) = delete;
  TLifetime& operator=(const TLifetime&) = delete;
  ~TLifetime();

 private:
  friend class TWatch;

  TWatch* FInnermost = nullptr;
};

/// Stands on the stack of such an operation. Unlike a `TLink`, it is cheap enough for every row.
class TWatch {
 public:
  /// Not inline, where GCC 12 would take the stored address for one that dangles.
  explicit TWatch(TLifetime& lifetime);
  TWatch(const TWatch&) = delete;
  TWatch& operator=(const TWatch&) = delete;
  ~TWatch() {
    if (FLifetime) FLifetime->FInnermost = FOuter;
  }

  bool IsAlive() const { return FLifetime != nullptr; }

  /// As `vcl::TryFinally`, but an object that is gone needs no clean-up.
  void TryFinally(auto body, auto cleanUp) const {
    vcl::TryFinally(body, [&] {
      if (IsAlive()) cleanUp();
    });
  }

 private:
  friend class TLifetime;

  mutable TLifetime* FLifetime;
  TWatch* FOuter;
};

/// Objects to be told of something. Telling one may add or remove others, or destroy the list.
template <class T>
class TListeners {
 public:
  void Add(T& item) {
    const auto gap = std::ranges::find(FItems, nullptr);
    if (gap == FItems.end())
      FItems.push_back(&item);
    else
      *gap = &item;
  }
  /// Leaves a gap, so that a running `ForEach` keeps its place.
  void Remove(T& item) { std::ranges::replace(FItems, &item, nullptr); }

  /// False when a visit destroyed the list.
  bool ForEach(auto visit) {
    if (FItems.empty()) return true;
    const TWatch watch(FLifetime);
    for (std::size_t i = 0; watch.IsAlive() && i < FItems.size(); ++i)
      if (FItems[i]) visit(*FItems[i]);
    return watch.IsAlive();
  }

 private:
  std::vector<T*> FItems;
  TLifetime FLifetime;
};

}  // namespace vcl
