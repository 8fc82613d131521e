#pragma once

#include <string>
#include <string_view>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/InputControls.h"
#include "platform/forms/StaticControls.h"

namespace kestrune {

inline constexpr std::string_view SMoreButtonOff = "More >>";
inline constexpr std::string_view SMoreButtonOn = "More <<";

/// The dialog of `TAsaLogin`: user and password above a panel of details that can be folded away.
class TAsaLoginForm : public vcl::TForm {
 public:
  TAsaLoginForm();

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  /// Whether the dialog starts with the details shown.
  void SetToggleMore(bool expanded) { FToggleMore = expanded; }
  /// Whether it has the button that shows and hides them.
  void SetVisibleMore(bool visible);

  /// The client library of the selected version; `defaultFile` for "(Not listed)".
  std::string GetComboVendorLib(std::string_view defaultFile) const;
  /// Selects the version that has exactly this library, if there is one.
  void SetComboVendorLib(std::string_view fileName);

  vcl::TGroupBox& gbLogin = Named<vcl::TGroupBox>("gbLogin");
  vcl::TEdit& edUserID = Named<vcl::TEdit>("edUserID");
  vcl::TEdit& edPassword = Named<vcl::TEdit>("edPassword");
  vcl::TBevel& Bevel1 = Named<vcl::TBevel>("Bevel1");
  vcl::TPanel& pnlDatabaseParams = Named<vcl::TPanel>("pnlDatabaseParams");
  vcl::TComboBox& cbVersion = Named<vcl::TComboBox>("cbVersion");
  vcl::TEdit& edServerName = Named<vcl::TEdit>("edServerName");
  vcl::TEdit& edStartLine = Named<vcl::TEdit>("edStartLine");
  vcl::TEdit& edConnParams = Named<vcl::TEdit>("edConnParams");
  vcl::TEdit& edDatabase = Named<vcl::TEdit>("edDatabase");
  vcl::TButton& btnBrowse = Named<vcl::TButton>("btnBrowse");
  vcl::TButton& btnOK = Named<vcl::TButton>("btnOK");
  vcl::TButton& btnCancel = Named<vcl::TButton>("btnCancel");
  vcl::TButton& btnMore = Named<vcl::TButton>("btnMore");
  vcl::TOpenDialog& odDatabase = Named<vcl::TOpenDialog>("odDatabase");

 private:
  void FormCreate();
  void FormShow();
  void btnMoreClick();
  void btnBrowseClick();
  void SizeLoginForm(bool show);

  bool FToggleMore = false;
};

}  // namespace kestrune
