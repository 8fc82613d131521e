#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/rtl/Component.h"
#include "platform/rtl/Set.h"

namespace vcl {

enum TOpenOption {
  ofNoChangeDir,    ///< Without it, the chosen file's folder becomes the current directory.
  ofPathMustExist,  ///< The dialog asks again for a file whose folder does not exist.
  ofFileMustExist,  ///< The same for a file that does not exist.
};
using TOpenOptions = Set<TOpenOption>;

std::span<const std::string_view> EnumNames(TOpenOption);

/// Lets the user choose a file.
class TOpenDialog : public TComponent {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// The file offered at first; after `Execute`, the full name of the one chosen.
  const std::string& GetFileName() const { return FFileName; }
  void SetFileName(std::string_view fileName) { FFileName = fileName; }
  /// Pairs of a description and its masks: "Texts (*.txt)|*.txt|All Files (*.*)|*.*".
  const std::string& GetFilter() const { return FFilter; }
  void SetFilter(std::string_view filter) { FFilter = filter; }
  TOpenOptions GetOptions() const { return FOptions; }
  void SetOptions(TOpenOptions options) { FOptions = options; }

  /// False when the user cancelled. Raises `EInvalidOperation` when the application has no display.
  bool Execute();

 private:
  std::string FFileName;
  std::string FFilter;
  TOpenOptions FOptions;
};

}  // namespace vcl
