#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/InputControls.h"
#include "tests/support/Testing.h"

namespace test {

/// The user selects the line that reads so.
inline void Choose(vcl::TListControl& list, std::string_view line) {
  const auto& lines = list.GetItems().GetLines();
  const auto found = std::ranges::find(lines, line);
  ASSERT_NE(found, lines.end()) << line;
  list.Select(static_cast<int>(found - lines.begin()));
}

/// The application's display and exception handler while it lives, with the test in the user's place.
/// A dialog that was not expected fails the test, and so does one that never came.
class ScriptedDisplay final : vcl::IDisplay {
 public:
  ScriptedDisplay() { vcl::Application().SetDisplay(this); }
  ~ScriptedDisplay() {
    vcl::Application().SetDisplay(nullptr);
    vcl::SetApplicationExceptionHandler(FFormerHandler);
    EXPECT_TRUE(FFormUsers.empty() && FFileUsers.empty()) << "An expected dialog was not shown";
  }

  /// The next form is a `Form`. When `user` presses no closing button, he closes the window.
  template <class Form>
  void ExpectForm(std::function<void(Form&)> user) {
    FFormUsers.push_back([user](vcl::TForm& form) { user(dynamic_cast<Form&>(form)); });
  }

  /// In the next open-file dialog, which offers `offered`, the user chooses `chosen` or cancels.
  void ExpectFileDialog(const std::string& offered, const std::optional<std::string>& chosen) {
    FFileUsers.push_back({offered, chosen});
  }

  std::string LastFilter;
  vcl::TOpenOptions LastOptions;
  /// The messages that the application's handler was given.
  std::vector<std::string> Errors;

 private:
  struct FileUser {
    std::string Offered;
    std::optional<std::string> Chosen;
  };

  template <class T>
  static T Next(std::deque<T>& users) {
    if (users.empty()) throw std::logic_error("A dialog was shown that the test did not expect");
    T user = std::move(users.front());
    users.pop_front();
    return user;
  }

  void RunModal(vcl::TForm& form) override { Next(FFormUsers)(form); }

  std::optional<std::string> ChooseFile(const vcl::TOpenDialog& dialog) override {
    const FileUser user = Next(FFileUsers);
    EXPECT_EQ(dialog.GetFileName(), user.Offered);
    LastFilter = dialog.GetFilter();
    LastOptions = dialog.GetOptions();
    return user.Chosen;
  }

  std::deque<std::function<void(vcl::TForm&)>> FFormUsers;
  std::deque<FileUser> FFileUsers;
  vcl::TExceptionHandler FFormerHandler = vcl::SetApplicationExceptionHandler(
      [this](vcl::TObject*, const std::exception& error) { Errors.emplace_back(error.what()); });
};

}  // namespace test
