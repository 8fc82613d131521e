#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "tests/examples/RunExample.h"

namespace {

using namespace test;

/// The window's title, and what it offers in its list, if it has one.
std::string Describe(QWidget& dialog) {
  QString text = dialog.windowTitle();
  if (const auto* params = dialog.findChild<QListWidget*>("lbParamNames"))
    for (int i = 0; i < params->count(); ++i) text += " :" + params->item(i)->text();
  else if (dialog.inherits("QInputDialog"))
    text = Find<QComboBox>(dialog).currentText();
  return text.toStdString();
}

TEST(PaletteExample, ShowsSixBitmapsAndOpensEveryEditor) {
  std::vector<std::string> opened;
  const auto user = [&](QWidget& window) {
    const auto hasBitmap = [](const QLabel* label) { return label->pixmap().size() == QSize(24, 24); };
    EXPECT_EQ(std::ranges::count_if(window.findChildren<QLabel*>(), hasBitmap), 6);
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
      InNextWindow([&](QWidget& dialog) {
        if (auto* reset = dialog.findChild<QWidget*>("btnReset")) Click(*reset);
        opened.push_back(Describe(dialog));
        QTest::keyClick(&dialog, Qt::Key_Escape);
      });
      Click(*button);
    }
    EXPECT_TRUE(window.isWindowModified());  // By the login verb.
    window.close();
  };
  EXPECT_EQ(RunExample(user), EXIT_SUCCESS);
  EXPECT_THAT(opened, testing::ElementsAre("About Kestrune", "Open", "Choose Folder", "Open",
                                           "Sybase SQL Anywhere Login",
                                           "Orders.TVeluneParams Parameters :customer :since",
                                           testing::HasSubstr(" :msg_name :msg :msg_param"),
                                           testing::HasSubstr(".zv_alert_")));
}

}  // namespace
