#include "dataset/Params.h"

#include <algorithm>

#include "core/Errors.h"
#include "platform/db/Params.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"

namespace kestrune {
namespace {

TVeluneParamType DirectionOf(vcl::TParamType type) {
  switch (type) {
    case vcl::ptInput: return vptInput;
    case vcl::ptOutput: return vptOutput;
    case vcl::ptInputOutput: return vptInputOutput;
    case vcl::ptResult: return vptResult;
    default: return vptUnknown;
  }
}

[[noreturn]] void RaiseNotFound(std::string_view name) {
  throw EVeluneException(vcl::Format(ZEL_ERR_PARAM_NOT_FOUND, {name}));
}

}  // namespace

const vcl::TClass& TVeluneParams::Class() {
  static const auto info = vcl::DescribeClass<TVeluneParams, vcl::TPersistent>("TVeluneParams");
  return info;
}

TVeluneParam& TVeluneParams::GetParam(int index) const {
  vcl::CheckListIndex(index, GetCount());
  TVeluneParam& param = *FItems[index];
  return param.GetName().empty() || param.GetName() == "?" ? param : ParamByName(param.GetName());
}

std::vector<TVeluneParam*> TVeluneParams::GetDistinctParams() const {
  std::vector<TVeluneParam*> params;
  for (int i = 0; i < GetCount(); ++i)
    if (&GetParam(i) == FItems[i].get()) params.push_back(FItems[i].get());
  return params;
}

TVeluneParam* TVeluneParams::FindParam(std::string_view name) const {
  for (const auto& param : FItems)
    if (win::SameText(param->GetName(), name)) return param.get();
  return nullptr;
}

TVeluneParam& TVeluneParams::ParamByName(std::string_view name) const {
  TVeluneParam* param = FindParam(name);
  if (!param) RaiseNotFound(name);
  return *param;
}

TVeluneParam& TVeluneParams::ParamByAlias(std::string_view alias) const {
  for (const auto& param : FItems)
    if (win::SameText(param->GetAlias(), alias)) return *param;
  RaiseNotFound(alias);
}

TVeluneParam& TVeluneParams::CreateParam(std::string_view name) {
  TVeluneParam& param = AddParam(std::make_unique<TVeluneParam>(name));
  param.SetAlias(name);
  return param;
}

TVeluneParam& TVeluneParams::AddParam(std::unique_ptr<TVeluneParam> param) {
  return *FItems.emplace_back(std::move(param));
}

std::unique_ptr<TVeluneParam> TVeluneParams::RemoveParam(TVeluneParam& param) {
  const auto item = std::ranges::find(FItems, &param, &std::unique_ptr<TVeluneParam>::get);
  if (item == FItems.end()) return nullptr;
  std::unique_ptr<TVeluneParam> removed = std::move(*item);
  FItems.erase(item);
  return removed;
}

void TVeluneParams::Delete(int index) {
  vcl::CheckListIndex(index, GetCount());
  RemoveParam(*FItems[index]);
}

void TVeluneParams::Assign(const vcl::TPersistent& source) {
  if (&source == this) return;
  if (const auto* params = dynamic_cast<const TVeluneParams*>(&source)) {
    Clear();
    for (int i = 0; i < params->GetCount(); ++i) CreateParam({}).AssignParam(params->GetParam(i));
  } else if (const auto* provided = dynamic_cast<const vcl::TParams*>(&source)) {
    Clear();
    for (const vcl::TParam& item : provided->GetItems()) {
      TVeluneParam& param = CreateParam(item.Name);
      param.SetParamType(DirectionOf(item.ParamType));
      param.SetAsVariant(item.Value);
    }
  } else {
    TPersistent::Assign(source);
  }
}

void TVeluneParams::CopyExactly(const TVeluneParams& source) {
  if (&source == this) return;
  Clear();
  for (const auto& original : source.FItems) {
    TVeluneParam& copy = CreateParam({});
    copy.AssignParam(*original);
    copy.FDataType = original->FDataType;
    copy.FValue = original->FValue;
  }
}

void TVeluneParams::AssignValues(const TVeluneParams& values) {
  std::vector<TVeluneParam*> sources = values.GetDistinctParams();
  for (TVeluneParam* param : GetDistinctParams()) {
    const auto source = std::ranges::find(sources, param->GetName(), &TVeluneParam::GetName);
    if (source == sources.end()) continue;
    param->AssignParam(**source);
    sources.erase(source);
  }
}

bool TVeluneParams::IsEqual(const TVeluneParams& params) const {
  if (GetCount() != params.GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (!GetParam(i).IsEqual(params.GetParam(i))) return false;
  return true;
}

}  // namespace kestrune
