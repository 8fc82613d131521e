/*
 * Holds the program's one application object, built on the first call to `Application`, and turns
 * a missing display into an exception before anything can use it.
 */
#include "platform/forms/Application.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"

namespace vcl {

IDisplay& TApplication::RequireDisplay() const {
  if (!FDisplay)
    throw EInvalidOperation(
        "Cannot show a dialog: no display is installed (see vcl::InstallQt in KestruneQt)");
  return *FDisplay;
}

void TApplication::HelpJump(std::string_view topic) const { Fire(OnHelp, topic); }

TApplication& Application() {
  static TApplication application;
  return application;
}

}  // namespace vcl
