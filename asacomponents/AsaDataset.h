#pragma once

#include <string>

#include "asacomponents/AsaDatasetBase.h"
#include "dataset/CustomDataset.h"

namespace kestrune {

/// A query on a `TAsaSession`, as a dataset.
class TAsaCustomDataset : public TAsaDatasetBase<TVeluneCustomDataset> {
 public:
  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  TAsaCursorType GetCursorType() const { return GetAsaSQL().GetCursorType(); }
  /// A change is refused while the dataset is open.
  void SetCursorType(TAsaCursorType value);

  /// Runs the statement through another dataset on the same session; `params` go to its markers by position.
  int PSExecuteStatement(std::string_view sql, const vcl::TParams& params,
                         std::unique_ptr<vcl::TDataSet>* resultSet) override;

 protected:
  std::string QueryUniqueFields() const override;
};

/// The same with its properties published, for form files and editors.
class TAsaDataset : public TAsaCustomDataset {
 public:
  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }
};

}  // namespace kestrune
