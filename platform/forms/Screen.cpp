#include "platform/forms/Screen.h"

namespace vcl {

TScreen& Screen() {
  // Never freed: a data module in a global smart pointer may go after any static object of this function.
  static auto& screen = *new TScreen;
  return screen;
}

}  // namespace vcl
