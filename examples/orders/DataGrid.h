#pragma once

#include <QTableWidget>

#include "platform/db/DB.h"

/// A data-aware grid. It shows the records that its data link sees, as many as fit, and moves and edits the
/// dataset as the user does. Leaving a changed row posts it.
class TDataGrid : public QTableWidget, vcl::TDataLink {
 public:
  explicit TDataGrid(vcl::TDataSource& source);

 private:
  // What the dataset tells the link.
  void ActiveChanged() override { Fill(); }
  void EditingChanged() override { Fill(); }
  void RecordChanged(vcl::TField*) override { Fill(); }

  // What the user does.
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void Perform(const std::function<void()>& action);

  void Fill();
  void FillRow(int row, bool active);

  bool FFilling = false;
};
