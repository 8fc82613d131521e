#include "platform/forms/DataModule.h"

#include "platform/forms/Screen.h"
#include "platform/rtl/Properties.h"

namespace vcl {
namespace {

/// Any form file may have a plain data module as its root.
const bool kRegistered = (RegisterClasses({&TDataModule::Class()}), true);

}  // namespace

const TClass& TDataModule::Class() {
  static const auto info = DescribeClass<TDataModule, TComponent>("TDataModule");
  return info;
}

TDataModule::TDataModule() { Screen().FDataModules.Add(this); }

TDataModule::~TDataModule() { Screen().FDataModules.Remove(this); }

}  // namespace vcl
