#pragma once

/// A user who presses real keys and buttons in Qt's windows, which need no screen.

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>

#include "platform/qt/Display.h"
#include "tests/support/Testing.h"

namespace test {

/// The command line of a Qt program that runs without a screen, and keeps its settings in the test's folder.
struct OffscreenArguments {
  OffscreenArguments() { qputenv("XDG_CONFIG_HOME", Folder().c_str()); }

  char Program[5] = "test";
  char Option[10] = "-platform";
  char Platform[10] = "offscreen";
  std::array<char*, 4> Values = {Program, Option, Platform, nullptr};
  int Count = 3;
};

/// For tests that run inside an application with the Qt display installed.
class QtTest : public testing::Test {
 protected:
  QtTest() { vcl::InstallQt(); }

 private:
  OffscreenArguments FArguments;
  QApplication FApplication{FArguments.Count, FArguments.Values.data()};
};

/// Runs `user` from the event loop once a window that is not among `shown` is active. Should he leave it
/// open, the test fails and it is closed for him.
inline void InWindowOtherThan(const QList<QPointer<QWidget>>& shown,
                              const std::function<void(QWidget&)>& user) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, user, shown] {
    QWidget* window = QApplication::activeWindow();
    if (!window || !window->isVisible() || shown.contains(window)) return;
    poll->stop();
    user(*window);
    EXPECT_FALSE(window->isVisible()) << "A window was left open: " << window->windowTitle().toStdString();
    window->close();
  });
  poll->start();
}

/// The same for the next window that appears.
inline void InNextWindow(const std::function<void(QWidget&)>& user) {
  QList<QPointer<QWidget>> shown;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) shown << window;
  InWindowOtherThan(shown, user);
}

/// Without a window manager, nobody else does this when a window above has closed.
inline void Reactivate(QWidget& window) {
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 60'000));
}

/// Keys go to whichever widget has the focus.
inline void Type(const QString& text) {
  for (const QChar key : text) QTest::keyClicks(QApplication::focusWidget(), key);
}
inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}
inline void Click(QWidget& widget) {
  QTest::mouseClick(&widget, Qt::LeftButton, {}, {8, widget.height() / 2});
}

template <class Widget = QWidget>
Widget& Find(QWidget& window, const QString& name = {}) {
  auto* widget = window.findChild<Widget*>(name);
  if (!widget) qFatal("There is no widget named %s", qUtf8Printable(name));
  return *widget;
}

}  // namespace test
