/*
 * Publishes the dialog's settings as properties and runs the choice: the application's display
 * asks, and `Execute` asks again until a file meets the options or the user cancels.
 */
#include "platform/forms/Dialogs.h"

#include <filesystem>

#include "platform/forms/Application.h"
#include "platform/rtl/Properties.h"

namespace vcl {

std::span<const std::string_view> EnumNames(TOpenOption) {
  static constexpr std::string_view kNames[] = {"ofNoChangeDir", "ofPathMustExist", "ofFileMustExist"};
  return kNames;
}

const TClass& TOpenDialog::Class() {
  static const auto info = DescribeClass<TOpenDialog, TComponent>(
      "TOpenDialog", {
                         Property("FileName", &TOpenDialog::GetFileName, &TOpenDialog::SetFileName),
                         Property("Filter", &TOpenDialog::GetFilter, &TOpenDialog::SetFilter),
                         Property("Options", &TOpenDialog::GetOptions, &TOpenDialog::SetOptions),
                     });
  return info;
}

bool TOpenDialog::Execute() {
  namespace fs = std::filesystem;
  while (const auto chosen = Application().RequireDisplay().ChooseFile(*this)) {
    const fs::path file = *chosen;
    std::error_code ignored;
    // `FFileName` is set only once a file has passed, so a refused or cancelled choice keeps the
    // old name. A check that ends in an error counts as not found.
    if (FOptions.Contains(ofPathMustExist) && !fs::is_directory(file.parent_path(), ignored)) continue;
    if (FOptions.Contains(ofFileMustExist) && !fs::exists(file, ignored)) continue;
    // A failure to change the directory is ignored, and the choice still stands.
    if (!FOptions.Contains(ofNoChangeDir)) fs::current_path(file.parent_path(), ignored);
    FFileName = *chosen;
    return true;
  }
  return false;
}

}  // namespace vcl
