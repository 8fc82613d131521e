#pragma once

/// The states of a dataset, and what it tells its data sources and their links.

namespace vcl {

class TField;

/// The states from `dsCalcFields` on are temporary: they say which record the fields read. No link hears of
/// them.
enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsCalcFields,
  dsFilter,
  dsOldValue,
};

constexpr bool IsEditState(TDataSetState state) { return state == dsEdit || state == dsInsert; }

enum TDataEvent {
  deFieldChange,      ///< One field of the active record has a new value.
  deRecordChange,     ///< The active record has new values.
  deDataSetChange,    ///< Any record may have changed.
  deDataSetScroll,    ///< Another record is active; the records are the same.
  deLayoutChange,     ///< The fields have changed.
  deUpdateRecord,     ///< Controls are to store what they hold.
  deUpdateState,      ///< The state has changed.
  deCheckBrowseMode,  ///< The active record is about to be left.
  dePropertyChange,   ///< The columns may be others at the next open.
};

struct TDataEventInfo {
  TField* Field = nullptr;  ///< Of `deFieldChange`.
  int Distance = 0;         ///< Of `deDataSetScroll`: how far the window moved towards the last record.
};

}  // namespace vcl
