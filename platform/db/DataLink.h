#pragma once

#include "platform/db/DataEvents.h"
#include "platform/db/Watch.h"
#include "platform/rtl/Object.h"

namespace vcl {

class TDataSet;
class TDataSource;

/// How a control or a detail dataset follows a data source: derive, and override the notices.
///
/// A link sees up to `BufferCount` neighbouring records, among them the active one. A grid paints them so:
///
///     const int active = link.GetActiveRecord();
///     for (int row = 0; row < link.GetRecordCount(); ++row) {
///       link.SetActiveRecord(row);
///       Paint(row, field.GetDisplayText());
///     }
///     link.SetActiveRecord(active);
class TDataLink : public TObject {
 public:
  /// Leaves its source without a notice.
  ~TDataLink() override;

  /// None once the source is destroyed.
  TDataSource* GetDataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* dataSource);
  TDataSet* GetDataSet() const;

  bool GetActive() const { return FActive; }
  bool GetEditing() const { return FEditing; }

  int GetBufferCount() const { return FBufferCount; }
  /// At least 1. The records are read at once, and this link gets no notice of it.
  void SetBufferCount(int count);
  /// How many of the link's rows hold a record; 0 while it is not active.
  int GetRecordCount() const;
  /// The row that the fields read.
  int GetActiveRecord() const;
  /// Only for reading other rows: nothing is told of it, and the caller sets it back. To move, use `MoveBy`.
  void SetActiveRecord(int row);

  /// As the dataset's; 0 while the link is not active.
  int MoveBy(int distance);
  /// Asks the source for the edit state, and answers whether the dataset is in it.
  bool Edit();

 protected:
  virtual void ActiveChanged() {}
  virtual void EditingChanged() {}
  /// `field` is none when the whole record has changed or another one is active.
  virtual void RecordChanged(TField* /*field*/) {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  /// `distance` is how many rows the link's records moved up; 0 when only the active row is another.
  virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
  /// Fields have come, gone or changed their looks; pointers to them are to be looked up again.
  virtual void LayoutChanged() { DataSetChanged(); }
  /// The dataset is about to leave its record.
  virtual void CheckBrowseMode() {}
  /// The dataset is about to post: store what the control holds.
  virtual void UpdateData() {}

 private:
  friend class TDataSet;
  friend class TDataSource;

  void DataEvent(TDataEvent event, const TDataEventInfo& info);
  void UpdateState();
  void Detach();
  TDataSet* OpenDataSet() const;
  int FollowActiveRecord();

  TDataSource* FDataSource = nullptr;
  int FBufferCount = 1;
  int FFirstRecord = 0;  ///< The link's row 0 in the dataset's window.
  bool FActive = false;
  bool FEditing = false;
  TLifetime FLifetime;
};

}  // namespace vcl
