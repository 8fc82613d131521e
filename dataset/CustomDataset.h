#pragma once

#include "dataset/Dataset.h"

namespace kestrune {

/// A dataset whose SQL text the application writes.
class TVeluneCustomDataset : public TVeluneDataset {
 public:
  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  /// A change closes and unprepares the dataset. A parameter is written `:name`, and its name ends only at a
  /// blank, a line break, ")", "," or ";": write `:a + 1`, not `:a+1`. Two colons stand for one.
  vcl::TStrings& GetSQL() { return FSQL; }
  void SetSQL(const vcl::TStrings& lines) { SetQuery(lines); }
  /// Whether a change of the text makes the parameters anew; those that keep their names keep their values.
  bool GetParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool value) { FParamCheck = value; }

  /// On by default. A change is refused while the dataset is prepared.
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  /// Whether the dataset finds an inserted row again by its key, wherever the order puts it. A change is
  /// refused while the dataset is open.
  bool GetSyncInserts() const { return FSyncInserts; }
  void SetSyncInserts(bool value);
  using TVeluneDataset::SetDataSource;

  /// Runs a statement that has no result set. The dataset must be closed.
  void ExecSQL();

  void PSExecute() override { ExecSQL(); }
  std::string PSGetTableName() const override;
  /// The ORDER BY columns of the open dataset that are fields, the descending ones apart from the others.
  std::optional<vcl::TIndexDef> PSGetDefaultOrder() const override;
  void PSSetCommandText(std::string_view commandText) override;
};

}  // namespace kestrune
