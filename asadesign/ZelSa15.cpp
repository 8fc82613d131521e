// The SQL Anywhere package's own unit: what an IDE finds in libZelSa15.so.

#include "asa/ZelAsa.h"
#include "asacomponents/ZelAlert.h"
#include "asacomponents/ZelAsaDS.h"
#include "asacomponents/ZelAsaLg.h"
#include "asadesign/ZelAsaEd.h"
#include "platform/ide/Package.h"
#include "resources/Resources.h"

namespace {

/// A bitmap resource is a .bmp file without its file header.
vcl::ByteView BitmapOf(std::string_view file) {
  constexpr std::size_t kFileHeaderSize = 14;
  return vcl::BytesOf(file).subspan(kFileHeaderSize);
}

}  // namespace

const vcl::TPackageInfo* GetPackageInfo() {
  using namespace kestrune;
  static const vcl::TPackageInfo info{.Units = {ZelAsa::Register, ZelAsaDS::Register, ZelAsaLg::Register,
                                                ZelAlert::Register, ZelAsaEd::Register},
                                      .Bitmaps = {
                                          {"TASASESSION", BitmapOf(resources::kSessionIcon)},
                                          {"TASASQL", BitmapOf(resources::kSqlIcon)},
                                          {"TASADATASET", BitmapOf(resources::kDatasetIcon)},
                                          {"TASASTOREDPROC", BitmapOf(resources::kStoredProcIcon)},
                                          {"TASALOGIN", BitmapOf(resources::kLoginIcon)},
                                          {"TASAALERT", BitmapOf(resources::kAlertIcon)},
                                      }};
  return &info;
}
