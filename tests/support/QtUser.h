#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/qt/Display.h"
#include "tests/support/Testing.h"

namespace test {

/// A Qt application without a screen, and a user who presses real keys and buttons in its windows.
class QtUser : public testing::Test {
 protected:
  QtUser() { vcl::InstallQt(); }

  /// Runs `user` inside the next modal window's event loop, once that is active. Should he leave the window
  /// open, the test fails and it is closed for him.
  static void InNextWindow(const std::function<void(QWidget&)>& user) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, user, former = QApplication::activeModalWidget()] {
      QWidget* window = QApplication::activeModalWidget();
      if (!window || window == former || window != QApplication::activeWindow()) return;
      poll->stop();
      user(*window);
      EXPECT_FALSE(window->isVisible()) << "The window was left open";
      window->hide();
    });
    poll->start();
  }

  /// Keys go to whichever widget has the focus.
  static void Type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  static void Click(QWidget& widget) {
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(8, widget.height() / 2));
  }

  template <class Widget = QWidget>
  static Widget& Find(QWidget& window, const QString& name = {}) {
    auto* widget = window.findChild<Widget*>(name);
    if (!widget) qFatal("There is no widget named %s", qUtf8Printable(name));
    return *widget;
  }

  /// After a window above it has closed.
  static void Reactivate(QWidget& window) {
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 60'000));
  }

 private:
  char FProgram[5] = "test";
  char FOption[10] = "-platform";
  char FPlatform[10] = "offscreen";
  char* FArguments[3] = {FProgram, FOption, FPlatform};
  int FArgumentCount = 3;
  QApplication FApplication{FArgumentCount, FArguments};
};

}  // namespace test
