/*
 * Lets the user walk through folders in a list, next to a box that offers the single drive. Each
 * move goes through `SetDirectory`, which checks the folder, and then `Update`, which rebuilds the
 * lines and fires `OnChange`. `FFolders` runs parallel to the lines, so a line's index also finds
 * its path.
 */
#include "platform/forms/FileControls.h"

#include <filesystem>

#include "platform/rtl/Properties.h"

namespace vcl {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kIndent = 3;

/// Sorted. What cannot be read counts as empty.
std::vector<std::string> SubfolderNames(const fs::path& folder) {
  TStrings names;
  std::error_code error;
  // An error while stepping ends the loop and keeps the names found so far. A link to a folder is
  // listed too.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    if (std::error_code ignored; entry->is_directory(ignored)) names.Add(entry->path().filename().string());
  names.Sort();
  return names.GetLines();
}

}  // namespace

const TClass& TDirectoryListBox::Class() {
  static const auto info = DescribeClass<TDirectoryListBox, TListBox>("TDirectoryListBox");
  return info;
}

TDirectoryListBox::TDirectoryListBox() {
  std::error_code error;
  const fs::path current = fs::current_path(error);
  FDirectory = error ? std::string{kRootDrive} : current.string();
  Update();
}

void TDirectoryListBox::SetDirectory(std::string_view directory) {
  // An absolute argument replaces the current folder and a relative one extends it: from
  // "/usr/lib", "../share/" becomes "/usr/share/", and the next line drops the final separator.
  fs::path folder = (fs::path(FDirectory) / directory).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  if (std::error_code ignored; !fs::is_directory(folder, ignored))
    throw EInOutError("Folder not found: " + std::string(directory));
  // `directory` may view an entry of `FFolders`, as it does from `Open`, and `Update` clears
  // those, so it must not be read after this.
  FDirectory = folder;
  Update();
}

void TDirectoryListBox::Update() {
  TStrings lines;
  FFolders.clear();
  const auto add = [&](std::size_t depth, const std::string& name, const fs::path& folder) {
    lines.Add(std::string(depth * kIndent, ' ') + name);
    FFolders.push_back(folder);
  };
  fs::path folder;
  for (const fs::path& name : fs::path(FDirectory)) add(FFolders.size(), name, folder /= name);
  const std::size_t depth = FFolders.size();
  for (const std::string& name : SubfolderNames(folder)) add(depth, name, folder / name);

  GetItems().Assign(lines);
  SetItemIndex(static_cast<int>(depth) - 1);
  Fire(OnChange, this);
}

bool TDirectoryListBox::Open(int index) {
  CheckListIndex(index, static_cast<int>(FFolders.size()));
  if (!SetFocus()) return false;
  const std::string before = FDirectory;
  SetDirectory(FFolders[index]);
  return FDirectory != before;
}

const TClass& TDriveComboBox::Class() {
  static const auto info = DescribeClass<TDriveComboBox, TComboBox>("TDriveComboBox");
  return info;
}

TDriveComboBox::TDriveComboBox() { SetItemIndex(GetItems().Add(std::string{kRootDrive})); }

void TDriveComboBox::SetDrive(char drive) {
  if (drive != kRootDrive) throw EInOutError("Drive not found: " + std::string{drive});
  Fire(OnChange, this);
}

}  // namespace vcl
