#include "asacomponents/LoginForm.h"

#include <algorithm>

#include "platform/rtl/Properties.h"
#include "resources/Resources.h"

namespace kestrune {
namespace {

struct TVersion {
  std::string_view Caption;
  std::string_view LibraryFile;
};

constexpr int kNotListed = 0;
constexpr TVersion kVersions[] = {
    {"(Not listed)", ""},
    {"Watcom SQL 3.2", "dbl30t.dll"},
    {"Watcom SQL 4.0", "dbl40t.dll"},
    {"SQL Anywhere 5", "dbl50t.dll"},
    {"SQL Anywhere 6", "dblib6.dll"},
    {"SQL Anywhere 7", "dblib7.dll"},
    {"SQL Anywhere 8", "dblib8.dll"},
    {"SQL Anywhere 9", "dblib9.dll"},
    {"SQL Anywhere 10", "dblib10.dll"},
    {"SQL Anywhere 11", "dblib11.dll"},
    {"SQL Anywhere 12", "dblib12.dll"},
    {"SQL Anywhere 13", "dblib13.dll"},
};

struct THeights {
  int Form;
  int Group;
};
constexpr THeights kCollapsed{151, 82};
constexpr THeights kExpanded{335, 266};

constexpr int kButtonPitch = 80;

}  // namespace

const vcl::TClass& TAsaLoginForm::Class() {
  static const auto info = vcl::DescribeClass<TAsaLoginForm, TForm>("TAsaLoginForm");
  return info;
}

TAsaLoginForm::TAsaLoginForm() : TForm(resources::kLoginForm) {
  OnShow = Handler(&TAsaLoginForm::FormShow);
  btnMore.OnClick = Handler(&TAsaLoginForm::btnMoreClick);
  btnBrowse.OnClick = Handler(&TAsaLoginForm::btnBrowseClick);
  FormCreate();
}

void TAsaLoginForm::FormCreate() {
  for (const TVersion& version : kVersions) cbVersion.GetItems().Add(version.Caption);
  cbVersion.SetItemIndex(kNotListed);
}

void TAsaLoginForm::FormShow() {
  SizeLoginForm(FToggleMore);
  if (!FToggleMore && !edUserID.GetText().empty()) SelectNext(&edUserID);
}

void TAsaLoginForm::btnMoreClick() {
  FToggleMore = !FToggleMore;
  btnMore.SetCaption(FToggleMore ? SMoreButtonOn : SMoreButtonOff);
  SizeLoginForm(FToggleMore);
}

void TAsaLoginForm::btnBrowseClick() {
  if (odDatabase.Execute()) edDatabase.SetText(odDatabase.GetFileName());
}

void TAsaLoginForm::SizeLoginForm(bool show) {
  pnlDatabaseParams.SetVisible(show);
  Bevel1.SetVisible(show);
  const THeights heights = show ? kExpanded : kCollapsed;
  SetHeight(heights.Form);
  gbLogin.SetHeight(heights.Group);
}

void TAsaLoginForm::SetVisibleMore(bool visible) {
  btnMore.SetVisible(visible);
  btnCancel.SetLeft(btnMore.GetLeft() - (visible ? kButtonPitch : 0));
  btnOK.SetLeft(btnCancel.GetLeft() - kButtonPitch);
}

std::string TAsaLoginForm::GetComboVendorLib(std::string_view defaultFile) const {
  const int index = cbVersion.GetItemIndex();
  const bool listed = index > kNotListed && index < std::ssize(kVersions);
  return std::string(listed ? kVersions[index].LibraryFile : defaultFile);
}

void TAsaLoginForm::SetComboVendorLib(std::string_view fileName) {
  const auto* version =
      std::ranges::find(kVersions + 1, std::end(kVersions), fileName, &TVersion::LibraryFile);
  if (version != std::end(kVersions)) cbVersion.SetItemIndex(static_cast<int>(version - kVersions));
}

}  // namespace kestrune
