#pragma once

#include <QWidget>

#include <functional>

#include "platform/forms/Control.h"

namespace vcl {

class TFormWindow;

/// A control on the screen.
struct TControlView {
  QWidget* Widget;
  /// Makes the widget show what is particular to its kind of control.
  std::function<void()> Update;
};

/// A new widget for `control`, owned by `window`, that passes the user's gestures on.
TControlView MakeView(TControl& control, TFormWindow& window);

}  // namespace vcl
