#pragma once

#include <string>
#include <string_view>

#include "asacomponents/AsaDatasetBase.h"
#include "dataset/CustomStoredProc.h"

namespace kestrune {

/// A stored procedure or function on a `TAsaSession`, as a dataset.
class TAsaCustomStoredProc : public TAsaDatasetBase<TVeluneCustomStoredProc> {
 public:
  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  /// Whether the result's columns are known only once the procedure runs: its text has "out" before
  /// "result(". False when the catalogue doesn't tell.
  bool SPNeedsLateDescribe();

 protected:
  std::string QuerySPParamList(std::string_view owner) const override;
  void BuildSPCallStatement(std::string_view resultVar, std::string_view args) override;
  void GetCursor(bool isQuery) override;
};

/// The same with its properties published, for form files and editors.
class TAsaStoredProc : public TAsaCustomStoredProc {
 public:
  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }
};

}  // namespace kestrune
