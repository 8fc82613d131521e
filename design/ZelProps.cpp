/*
 * Fills string properties from a dialog that starts with the current value; a cancelled choice
 * skips SetValue, so the property is not touched.
 */
#include "design/ZelProps.h"

#include <optional>

#include "core/Product.h"
#include "design/ZelDirEd.h"
#include "platform/forms/Dialogs.h"
#include "platform/rtl/FileName.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

std::optional<std::string> ChooseFile(std::string_view filter, std::string_view offered) {
  vcl::TOpenDialog dialog;
  dialog.SetFilter(filter);
  dialog.SetFileName(offered);
  // Without ofNoChangeDir, browsing could change the process's current folder, and relative paths
  // elsewhere would resolve differently.
  dialog.SetOptions({vcl::ofNoChangeDir, vcl::ofPathMustExist, vcl::ofFileMustExist});
  if (!dialog.Execute()) return std::nullopt;
  return dialog.GetFileName();
}

}  // namespace

void TVeluneDBFileProperty::Edit() {
  if (const auto file = ChooseFile("Databases (*.db)|*.db|All Files (*.*)|*.*", GetValue())) SetValue(*file);
}

void TVeluneLibFileProperty::Edit() {
  // The folder is dropped: choosing C:\Db\client.dll sets client.dll.
  if (const auto file = ChooseFile("Library Files (*.dll)|*.dll|All Files (*.*)|*.*", GetValue()))
    SetValue(vcl::ExtractFileName(*file));
}

void TVelunePathProperty::Edit() {
  TVelunePathDialog dialog;
  dialog.SetPath(GetValue());
  if (dialog.ShowModal() == vcl::mrOk) SetValue(dialog.GetPath());
}

void TVeluneAboutComponentEditor::ExecuteVerb(int index) {
  // With a verb count of 1, index 0 is the one that counts; others do nothing.
  if (index == 0) Edit();
}

std::string TVeluneAboutComponentEditor::GetVerb(int index) const {
  return index == 0 ? vcl::Format("Abo&ut %s %s...", {szVeluneLibraryName, szKestruneVersion}) : "";
}

}  // namespace kestrune
