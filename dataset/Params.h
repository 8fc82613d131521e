#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "dataset/Param.h"
#include "platform/rtl/Component.h"

namespace kestrune {

/// A dataset's parameters, one for each marker of its text. Where a name repeats, the first parameter of that
/// name stands for all of them. A reference to a parameter is good until the parameter leaves the list.
class TVeluneParams : public vcl::TPersistent {
 public:
  explicit TVeluneParams(vcl::TComponent* owner = nullptr) : FOwner(owner) {}

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }
  vcl::TComponent* GetOwner() const override { return FOwner; }

  int GetCount() const { return static_cast<int>(FItems.size()); }
  /// The parameter that stands for this position: the first of its name, unless that is "?" or empty.
  TVeluneParam& GetParam(int index) const;
  /// The parameters that stand for the positions, each once.
  std::vector<TVeluneParam*> GetDistinctParams() const;

  /// Without regard to case. When there is no such parameter, the first gives none and the others raise.
  TVeluneParam* FindParam(std::string_view name) const;
  TVeluneParam& ParamByName(std::string_view name) const;
  TVeluneParam& ParamByAlias(std::string_view alias) const;

  /// Appends a new parameter that has `name` as its name and its alias.
  TVeluneParam& CreateParam(std::string_view name);
  TVeluneParam& AddParam(std::unique_ptr<TVeluneParam> param);
  /// Gives a parameter up; dropping the result frees it.
  std::unique_ptr<TVeluneParam> RemoveParam(TVeluneParam& param);
  /// Frees the parameter of this very position, also where its name repeats.
  void Delete(int index);
  void Clear() { FItems.clear(); }

  /// From another list, or from a provider's `TParams`.
  void Assign(const vcl::TPersistent& source) override;
  /// Like `Assign`, which makes a blob of a binary parameter, but with no difference at all.
  void CopyExactly(const TVeluneParams& source);
  /// Each parameter is assigned the one of `values` that has exactly its name, if there is one. Those named
  /// "?" and those without a name pair up in order.
  void AssignValues(const TVeluneParams& values);
  bool IsEqual(const TVeluneParams& params) const;

  /// A form file holds the list as the binary property "Data". A value is cut at 2048 bytes there.
  void DefineProperties(vcl::TFiler& filer) override;
  void WriteBinaryData(vcl::TStream& stream) const;
  /// Damaged data raises `EReadError`; the parameters before the damage stay in the list.
  void ReadBinaryData(vcl::TStream& stream);

 private:
  bool ParamsHaveData(const vcl::TFiler& filer) const;
  static std::unique_ptr<TVeluneParam> ReadParam(vcl::TStream& stream, bool hasFlags);

  vcl::TComponent* FOwner;
  std::vector<std::unique_ptr<TVeluneParam>> FItems;
};

}  // namespace kestrune
