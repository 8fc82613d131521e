#pragma once

#include <functional>

#include "platform/db/DataEvents.h"
#include "platform/db/Watch.h"
#include "platform/rtl/Component.h"

namespace vcl {

class TDataLink;
class TDataSet;

/// `field` is none when more than one field may have changed.
using TDataChangeEvent = std::function<void(TObject* sender, TField* field)>;

/// Stands between a dataset and the links of controls and detail datasets.
class TDataSource : public TComponent {
 public:
  /// Its links become inactive.
  ~TDataSource() override;

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  TDataSet* GetDataSet() const { return FDataSet; }
  /// Raises `SCircularDataLink` for a dataset that has this source as a master, directly or not.
  void SetDataSet(TDataSet* dataSet);

  TDataSetState GetState() const { return FState; }
  /// Puts a dataset that is being browsed into the edit state.
  void Edit();

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

 private:
  friend class TDataLink;
  friend class TDataSet;

  void DataEvent(TDataEvent event, const TDataEventInfo& info);
  void UpdateState();
  void Detach();

  TDataSet* FDataSet = nullptr;
  TListeners<TDataLink> FDataLinks;
  TDataSetState FState = dsInactive;
  TLifetime FLifetime;
};

}  // namespace vcl
