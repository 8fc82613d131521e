/*
 * Implements the run-time class tables of the two base classes and the defaults of persistent
 * objects, which build their name path by walking up their owners.
 */
#include "platform/rtl/Object.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Text.h"

namespace vcl {

const TClass& TObject::Class() {
  static const TClass info("TObject", nullptr, nullptr, {});
  return info;
}

std::string_view TObject::ClassName() const { return ClassType().GetName(); }

const TClass& TPersistent::Class() {
  static const auto info = DescribeClass<TPersistent, TObject>("TPersistent");
  return info;
}

// An owner with the path Form1 makes a TFont part Form1.TFont; an owner with an empty path adds no
// point.
std::string TPersistent::GetNamePath() const {
  const TPersistent* owner = GetOwner();
  std::string path = owner ? owner->GetNamePath() : std::string();
  if (!path.empty()) path += '.';
  return path.append(ClassName());
}

void TPersistent::AssignTo(TPersistent& dest) const {
  throw EConvertError(Format("Cannot assign a %s to a %s", {ClassName(), dest.ClassName()}));
}

}  // namespace vcl
