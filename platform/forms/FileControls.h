#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/InputControls.h"

namespace vcl {

/// The file system has one drive, its root.
inline constexpr char kRootDrive = '/';

class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

/// Shows a folder below its ancestors and above its subfolders, at first the current directory. Opening a
/// line goes to its folder; the process's current directory stays as it is.
class TDirectoryListBox : public TListBox {
 public:
  TDirectoryListBox();

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// An absolute path, without a trailing separator unless it is the root.
  const std::string& GetDirectory() const { return FDirectory; }
  /// Raises `EInOutError`, and stays where it is, when that is no folder.
  void SetDirectory(std::string_view directory);
  /// Goes to the drive's root.
  void SetDrive(char drive) { SetDirectory({&drive, 1}); }

  bool Open(int index) override;

  /// Whenever it has gone to a folder, also to the same one.
  TNotifyEvent OnChange;

 private:
  void Update();

  std::string FDirectory;
  std::vector<std::string> FFolders;  ///< The path of each line.
};

/// Offers the one drive.
class TDriveComboBox : public TComboBox {
 public:
  TDriveComboBox();

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  char GetDrive() const { return kRootDrive; }
  /// Fires `OnChange`; raises `EInOutError` for a drive that does not exist.
  void SetDrive(char drive);
};

}  // namespace vcl
