/*
 * Finds parameters by name without regard to case, and copies whole lists.
 */
#include "platform/db/Params.h"

#include "platform/db/Errors.h"
#include "platform/windows/Collation.h"

namespace vcl {

TParam& TParams::CreateParam(TFieldType dataType, std::string_view name, TParamType paramType) {
  return FItems.emplace_back(TParam{std::string(name), dataType, paramType});
}

TParam& TParams::ParamByName(std::string_view name) {
  // Names may repeat; the first match in order of creation wins.
  for (TParam& param : FItems)
    if (win::SameText(param.Name, name)) return param;
  DatabaseErrorFmt(SParameterNotFound, {name});
}

void TParams::Assign(const TPersistent& source) {
  if (const auto* params = dynamic_cast<const TParams*>(&source))
    FItems = params->FItems;
  else
    TPersistent::Assign(source);
}

}  // namespace vcl
