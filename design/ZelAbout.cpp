#include "design/ZelAbout.h"

#include "core/Product.h"
#include "platform/rtl/Properties.h"
#include "platform/windows/Shell.h"
#include "resources/Resources.h"

namespace kestrune {

const vcl::TClass& TVeluneAboutBox::Class() {
  static const auto info = vcl::DescribeClass<TVeluneAboutBox, TForm>("TVeluneAboutBox");
  return info;
}

TVeluneAboutBox::TVeluneAboutBox() : TForm(resources::kAboutBox) {
  Image1.LoadPicture(vcl::BytesOf(resources::kLogo));
  lblEmail.SetCaption(KESTRUNE_SUPPORT_EMAIL);
  lblWeb.SetCaption(KESTRUNE_WEB_SITE);
  OnShow = Handler(&TVeluneAboutBox::FormShow);
  lblEmail.OnClick = Handler(&TVeluneAboutBox::lblEmailClick);
  lblWeb.OnClick = Handler(&TVeluneAboutBox::lblWebClick);
}

void TVeluneAboutBox::FormShow() {
  lblDBSupport.SetCaption("for " + SupportedDatabase);
  lblVersion.SetCaption("Version " + std::string(szKestruneVersion));
}

void TVeluneAboutBox::lblEmailClick() { win::ShellOpen("mailto:" + lblEmail.GetCaption()); }

void TVeluneAboutBox::lblWebClick() { win::ShellOpen(lblWeb.GetCaption()); }

}  // namespace kestrune
