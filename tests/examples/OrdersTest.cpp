#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include "tests/examples/RunExample.h"

namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

enum { kItem = 2, kQuantity = 3 };

std::vector<std::string> Column(const QTableWidget& grid, int column) {
  std::vector<std::string> texts(grid.rowCount());
  for (int row = 0; row < grid.rowCount(); ++row) texts[row] = grid.item(row, column)->text().toStdString();
  return texts;
}

void ClickCell(QTableWidget& grid, int row, int column) {
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                    grid.visualItemRect(grid.item(row, column)).center());
}

void TypeInCell(QTableWidget& grid, int row, int column, const QString& text) {
  ClickCell(grid, row, column);
  Type(text);
  Press(Qt::Key_Return);
  QCoreApplication::sendPostedEvents();  // Qt queues the end of the editing.
}

void Browse(QWidget& window) {
  const auto grids = window.findChildren<QTableWidget*>();
  const auto buttons = window.findChildren<QPushButton*>();
  QTableWidget &customers = *grids.at(0), &orders = *grids.at(1);
  QPushButton &post = *buttons.at(0), &undo = *buttons.at(1);

  EXPECT_THAT(Column(customers, 2), ElementsAre("Leeds", "Zürich", "Porto"));
  EXPECT_THAT(Column(orders, kItem), ElementsAre("Teapot", "Green tea"));
  ClickCell(customers, 1, 1);
  EXPECT_THAT(Column(orders, kItem), ElementsAre("Coffee beans", "Grinder"));

  TypeInCell(orders, 0, kItem, "Cocoa");
  Click(undo);
  ClickCell(orders, 1, kQuantity);
  Type("12");
  post.click();  // As its accelerator does, with the cell still being edited.
  InNextWindow([](QWidget& box) {
    EXPECT_THAT(dynamic_cast<QMessageBox&>(box).text().toStdString(), HasSubstr("Invalid value"));
    Press(Qt::Key_Return);
  });
  TypeInCell(orders, 1, kQuantity, "many");
  Reactivate(window);
  Click(undo);

  // Going to another customer and back reads the orders from the database again.
  ClickCell(customers, 1, 1);
  Press(Qt::Key_Down);
  EXPECT_THAT(Column(orders, kItem), ElementsAre("Mug"));
  Press(Qt::Key_Up);
  EXPECT_THAT(Column(orders, kItem), ElementsAre("Coffee beans", "Grinder"));
  EXPECT_THAT(Column(orders, kQuantity), ElementsAre("3", "12"));

  customers.setFixedHeight(customers.height() - customers.viewport()->height() + 2 * customers.rowHeight(0));
  Press(Qt::Key_PageUp);
  EXPECT_THAT(Column(customers, 2), ElementsAre("Leeds", "Zürich"));
  Press(Qt::Key_PageDown);
  EXPECT_THAT(Column(customers, 2), ElementsAre("Zürich", "Porto"));
  window.close();
}

TEST(OrdersExample, ConnectsWithATypedLoginThenBrowsesEditsAndPosts) {
  std::vector<std::string> steps;
  const auto mainWindow = [&](QWidget& window) {
    steps.emplace_back("orders");
    Browse(window);
  };
  const auto secondLogin = [&](QWidget&) {
    steps.emplace_back("login");
    InNextWindow(mainWindow);
    Type("open sesame");
    Press(Qt::Key_Return);
  };
  const auto refusal = [&](QWidget& box) {
    steps.push_back(dynamic_cast<QMessageBox&>(box).text().toStdString());
    InNextWindow(secondLogin);
    Press(Qt::Key_Return);
  };
  const auto firstLogin = [&](QWidget&) {
    InNextWindow(refusal);
    Type("a guess");
    Press(Qt::Key_Return);
  };
  EXPECT_EQ(RunExample(firstLogin), EXIT_SUCCESS);
  EXPECT_THAT(steps, ElementsAre(HasSubstr("-103"), "login", "orders"));
}

}  // namespace
