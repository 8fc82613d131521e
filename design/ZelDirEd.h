#pragma once

#include <string>
#include <string_view>

#include "platform/forms/FileControls.h"
#include "platform/forms/Form.h"

namespace kestrune {

/// Lets the developer type a folder or browse for one.
class TVelunePathDialog : public vcl::TForm {
 public:
  TVelunePathDialog();

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  /// What was typed or browsed to last.
  const std::string& GetPath() const { return FPath; }
  /// Shows that folder, or the root when it cannot be shown. A blank value changes nothing.
  void SetPath(std::string_view value);

  vcl::TEdit& edPath = Named<vcl::TEdit>("edPath");
  vcl::TDirectoryListBox& dlDirList = Named<vcl::TDirectoryListBox>("dlDirList");
  vcl::TDriveComboBox& dcDrive = Named<vcl::TDriveComboBox>("dcDrive");
  vcl::TButton& btnOK = Named<vcl::TButton>("btnOK");
  vcl::TButton& btnCancel = Named<vcl::TButton>("btnCancel");

 private:
  void dcDriveChange() { dlDirList.SetDrive(dcDrive.GetDrive()); }
  void dlDirListChange() { edPath.SetText(dlDirList.GetDirectory()); }
  void edPathChange() { FPath = edPath.GetText(); }

  std::string FPath;
};

}  // namespace kestrune
