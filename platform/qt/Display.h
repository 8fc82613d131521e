#pragma once

/// Puts the platform's forms on the screen with Qt Widgets. For the main thread.

#include <QString>

#include <string_view>

#include "platform/rtl/Exception.h"

namespace vcl {

/// Call it once the `QApplication` exists; it holds until that goes. From then on forms and open-file dialogs
/// get real windows, the application-wide exception handler is a message box, and the event loop runs what
/// worker threads hand over.
void InstallQt();

/// Runs `action` from a Qt slot or event handler. Qt cannot pass an exception on, so one that `action` raises
/// goes to the application-wide handler, and the result is false.
bool Guarded(auto action) noexcept {
  try {
    action();
    return true;
  } catch (...) {
    ApplicationHandleException(nullptr);
    return false;
  }
}

inline QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vcl
