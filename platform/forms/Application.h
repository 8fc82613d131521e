#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vcl {

class TForm;
class TOpenDialog;

/// What puts forms before a person; platform/qt has one.
class IDisplay {
 public:
  /// Shows the form, keeping up with its changes, until it has a modal result or its window is closed.
  virtual void RunModal(TForm& form) = 0;
  /// The full name of the file that the user chose; nothing when he cancelled.
  virtual std::optional<std::string> ChooseFile(const TOpenDialog& dialog) = 0;

 protected:
  ~IDisplay() = default;
};

/// The program as its forms know it: where they are shown, and who gives help. For the main thread.
class TApplication {
 public:
  /// The display is not owned; none takes it away.
  void SetDisplay(IDisplay* display) { FDisplay = display; }
  /// Raises `EInvalidOperation` when none is installed.
  IDisplay& RequireDisplay() const;

  /// Asks the program for its help on a topic; without `OnHelp` nothing happens.
  void HelpJump(std::string_view topic) const;
  std::function<void(std::string_view topic)> OnHelp;

 private:
  IDisplay* FDisplay = nullptr;
};

TApplication& Application();

}  // namespace vcl
