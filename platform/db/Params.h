#pragma once

/// The parameters that a provider and a dataset hand each other.

#include <deque>
#include <string>
#include <string_view>

#include "platform/db/FieldDefs.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

namespace vcl {

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

struct TParam {
  std::string Name;
  TFieldType DataType = ftUnknown;
  TParamType ParamType = ptUnknown;
  Variant Value = Null;
};

/// Names may repeat. A reference to a parameter stays valid until the list is cleared.
class TParams : public TPersistent {
 public:
  explicit TParams(TPersistent* owner = nullptr) : FOwner(owner) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }
  TPersistent* GetOwner() const override { return FOwner; }

  /// Appends a parameter whose value is Null.
  TParam& CreateParam(TFieldType dataType, std::string_view name, TParamType paramType) {
    return FItems.emplace_back(TParam{std::string(name), dataType, paramType});
  }
  void Clear() { FItems.clear(); }

  int GetCount() const { return static_cast<int>(FItems.size()); }
  const std::deque<TParam>& GetItems() const { return FItems; }

 private:
  TPersistent* FOwner;
  std::deque<TParam> FItems;
};

}  // namespace vcl
