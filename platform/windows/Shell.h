#pragma once

#include <string>

namespace win {

/// Starts the desktop's opener (xdg-open) with `target` as its one argument, and does not wait for it. No
/// command shell is involved. False when it could not be started.
bool ShellOpen(const std::string& target);

}  // namespace win
