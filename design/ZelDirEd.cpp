#include "design/ZelDirEd.h"

#include "platform/rtl/FileName.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Text.h"
#include "resources/Resources.h"

namespace kestrune {

const vcl::TClass& TVelunePathDialog::Class() {
  static const auto info = vcl::DescribeClass<TVelunePathDialog, TForm>("TVelunePathDialog");
  return info;
}

TVelunePathDialog::TVelunePathDialog() : TForm(resources::kPathDialog) {
  dcDrive.OnChange = Handler(&TVelunePathDialog::dcDriveChange);
  dlDirList.OnChange = Handler(&TVelunePathDialog::dlDirListChange);
  edPath.OnChange = Handler(&TVelunePathDialog::edPathChange);
}

void TVelunePathDialog::SetPath(std::string_view value) {
  if (vcl::Trim(value).empty()) return;
  const std::string wanted(value);  // The value may be `Path` itself, which changes on the way.
  const std::string folderPart(vcl::ExtractFilePath(wanted));
  try {
    dcDrive.SetDrive(folderPart[0]);
    dlDirList.SetDirectory(wanted);
  } catch (const vcl::EInOutError&) {
    dlDirList.SetDrive(dcDrive.GetDrive());
  }
}

}  // namespace kestrune
