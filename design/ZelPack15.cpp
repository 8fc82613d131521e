// The base package's own unit: what an IDE finds in libZelPack15.so.

#include "design/ZelPrcEd.h"
#include "design/ZelPrmEd.h"
#include "platform/ide/Package.h"

const vcl::TPackageInfo* GetPackageInfo() {
  using namespace kestrune;
  static const vcl::TPackageInfo info{.Units = {ZelPrmEd::Register, ZelPrcEd::Register}};
  return &info;
}
