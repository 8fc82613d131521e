/*
 * Shows a dataset through a data link and turns the user's input into calls on that dataset. Input
 * goes through Perform, which runs the action and then redraws, while the dataset's own
 * notifications call Fill directly. The table holds no state of its own worth keeping: Fill
 * rewrites it from the link's records. Its writes raise the same signals as the user's, so
 * FFilling makes Perform ignore them.
 */
#include "examples/orders/DataGrid.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "platform/qt/Display.h"
#include "platform/rtl/Scope.h"

TDataGrid::TDataGrid(vcl::TDataSource& source) {
  setSelectionMode(NoSelection);
  setTabKeyNavigation(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  verticalHeader()->setFixedWidth(fontMetrics().height() * 3 / 2);

  connect(this, &QTableWidget::currentCellChanged, [this](int row) {
    Perform([&] {
      // The row is -1 when no cell is current. A click on row 4 while record 1 is active moves by
      // 3.
      if (row >= 0 && row != GetActiveRecord()) MoveBy(row - GetActiveRecord());
    });
  });
  connect(this, &QTableWidget::cellChanged, [this](int row, int column) {
    Perform([&] {
      // Copied before Edit, because entering the edit state calls Fill, which overwrites the cell
      // with the old value.
      const std::string text = item(row, column)->text().toStdString();
      if (Edit()) GetDataSet()->GetField(column).SetAsString(text);
    });
  });
  SetDataSource(&source);
}

void TDataGrid::keyPressEvent(QKeyEvent* event) {
  // An open cell editor keeps its keys, so the arrows do not move the dataset meanwhile.
  if (state() == EditingState) return QTableWidget::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Up: return Perform([this] { MoveBy(-1); });
    case Qt::Key_Down: return Perform([this] { MoveBy(1); });
    case Qt::Key_PageUp: return Perform([this] { MoveBy(-GetBufferCount()); });
    case Qt::Key_PageDown: return Perform([this] { MoveBy(GetBufferCount()); });
    default: QTableWidget::keyPressEvent(event);
  }
}

void TDataGrid::wheelEvent(QWheelEvent* event) {
  // Turning the wheel up by one step gives a positive delta and moves one record back, hence the
  // minus.
  if (state() != EditingState)
    Perform([&] { MoveBy(-event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep); });
}

void TDataGrid::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  // As many whole rows as fit: 250 pixels with rows of 30 give 8. The link keeps at least one
  // record, however small the grid gets.
  Perform(
      [this] { SetBufferCount(std::max(1, viewport()->height() / verticalHeader()->defaultSectionSize())); });
}

/// Afterwards the grid shows what the dataset holds, also when that refused the action.
void TDataGrid::Perform(const std::function<void()>& action) {
  if (FFilling) return;
  vcl::Guarded(action);
  // Guarded separately, so that the redraw also runs after an action that failed.
  vcl::Guarded([this] { Fill(); });
}

void TDataGrid::Fill() {
  const vcl::ScopedValue filling(FFilling, true);
  setRowCount(GetRecordCount());
  if (!GetActive()) return;

  QStringList titles;
  for (const vcl::TField* field : GetDataSet()->GetFields()) titles << vcl::ToQt(field->GetDisplayName());
  setColumnCount(static_cast<int>(titles.size()));
  setHorizontalHeaderLabels(titles);

  const int active = GetActiveRecord();
  setCurrentCell(active, std::max(0, currentColumn()));
  // Reading another row's fields means making its record the active one. This puts the real one
  // back, even when filling a row throws.
  const vcl::ScopeExit back([&] { SetActiveRecord(active); });
  for (int row = 0; row < rowCount(); ++row) {
    SetActiveRecord(row);
    FillRow(row, row == active);
  }
}

void TDataGrid::FillRow(int row, bool active) {
  setVerticalHeaderItem(row, new QTableWidgetItem(!active ? "" : GetEditing() ? "✎" : "▸"));
  for (int column = 0; column < columnCount(); ++column) {
    const vcl::TField& field = GetDataSet()->GetField(column);
    // Cells are created once and then reused; the table owns them.
    if (!item(row, column)) setItem(row, column, new QTableWidgetItem);
    QTableWidgetItem& cell = *item(row, column);
    cell.setText(vcl::ToQt(field.GetDisplayText()));
    cell.setFlags(field.GetCanModify() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemIsEnabled);
    QColor tint = palette().color(QPalette::Highlight);
    // Unselected rows get no tint, the active row a light one and its current cell a stronger one.
    tint.setAlphaF(!active ? 0 : column == currentColumn() ? 0.45F : 0.2F);
    cell.setBackground(tint);
  }
}
