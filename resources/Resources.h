#pragma once

/// The bytes of the files in this folder, each compiled into its package by `kestrune_add_resources` under
/// its file's name.

#include <string_view>

namespace kestrune::resources {

// In ZelPack15.
extern const std::string_view kAboutBox, kParamsDlg, kPathDialog, kProcParamsDlg;
extern const std::string_view kLogo;

// In ZelSa15. The palette bitmaps are 24 x 24 pixels in 16 colours; the lower left pixel has the colour that
// stands for the background.
extern const std::string_view kLoginForm;
extern const std::string_view kAlertIcon, kDatasetIcon, kLoginIcon, kSessionIcon, kSqlIcon, kStoredProcIcon;

}  // namespace kestrune::resources
