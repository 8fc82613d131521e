#pragma once

#include <utility>

#include "tests/support/QtUser.h"

int ExampleMain(int argc, char** argv);

namespace test {

/// Runs the example to its end and answers its exit status. `user` gets the first window that it shows.
inline int RunExample(std::function<void(QWidget&)> user) {
  static std::function<void(QWidget&)> waiting;
  waiting = std::move(user);
  qAddPreRoutine([] {
    if (waiting)
      QTimer::singleShot(0, qApp, [first = std::exchange(waiting, {})] { InWindowOtherThan({}, first); });
  });
  OffscreenArguments arguments;
  return ExampleMain(arguments.Count, arguments.Values.data());
}

}  // namespace test
