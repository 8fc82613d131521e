#pragma once

#include <string>

#include "platform/forms/Form.h"
#include "platform/forms/InputControls.h"
#include "platform/forms/StaticControls.h"

namespace kestrune {

/// Names the product and its version. Its two links, whose addresses are build settings, go to the desktop's
/// opener.
class TVeluneAboutBox : public vcl::TForm {
 public:
  TVeluneAboutBox();

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  /// Shown under the product's name.
  std::string SupportedDatabase;

  vcl::TImage& Image1 = Named<vcl::TImage>("Image1");
  vcl::TLabel& lblDBSupport = Named<vcl::TLabel>("lblDBSupport");
  vcl::TLabel& lblVersion = Named<vcl::TLabel>("lblVersion");
  vcl::TLabel& lblEmail = Named<vcl::TLabel>("lblEmail");
  vcl::TLabel& lblWeb = Named<vcl::TLabel>("lblWeb");
  vcl::TButton& Button1 = Named<vcl::TButton>("Button1");

 private:
  void FormShow();
  void lblEmailClick();
  void lblWebClick();
};

}  // namespace kestrune
