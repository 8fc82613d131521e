#pragma once

#include <string>
#include <string_view>

#include "core/Util.h"
#include "dataset/Dataset.h"

namespace kestrune {

/// A call of a stored procedure or function. `Open` shows its result set; `ExecProc` runs one without any.
///
/// Preparing reads the parameters from the catalogue, unless there are some already, and writes the call from
/// them. So the usual order is: name the procedure, `Prepare`, set the inputs, run it, read the outputs.
class TVeluneCustomStoredProc : public TVeluneDataset {
 public:
  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  const std::string& GetStoredProcName() const { return FProcName; }
  /// "name" or "owner.name", each part plain or in double quotes. Another name unprepares and drops the
  /// parameters.
  void SetStoredProcName(std::string_view name);

  /// Runs the call without a cursor and reads the outputs. The dataset must be closed.
  void ExecProc();
  /// Copies the outputs of the last execution into the parameters of their names.
  void GetResults();
  /// Fills `params` with an exact copy of the parameters, which are first read from the catalogue when there
  /// are none; those read stay in the list.
  void CopyParams(TVeluneParams& params);

  void PSExecute() override { ExecProc(); }
  void PSSetCommandText(std::string_view commandText) override;

 protected:
  /// A query with the procedure's name as its parameter, and a row for each of the procedure's parameters in
  /// order: "parm_name", "parm_type" (a `TVeluneParamType`; 0 for none of the call) and "data_type" (a domain
  /// number). They are those of the one procedure that the call runs: the owner's, or without an owner the
  /// one that the server takes for the bare name. Both names come without quotes.
  virtual std::string QuerySPParamList(std::string_view owner) const = 0;
  /// Adds the call to `FSQL`. `resultVar` is ":name" or empty, and `args` reads like ":a,:b".
  virtual void BuildSPCallStatement(std::string_view resultVar, std::string_view args) = 0;

  void QueryChanged() override { FText = FSQL.GetText(); }
  /// Takes the whole list, not only the values.
  void SetParamsList(const TVeluneParams& params) override;
  void CreateCursor(bool isQuery) override;
  void CreateParamDesc() override;
  void SetServerParams() override;
  void PrepareSQL(std::string_view text) override;
  void GetCursor(bool isQuery) override;

  /// The owner and the name in `StoredProcName`, without their quotes. Raises when a quote is not closed.
  TZelQualifiedName GetQualifiedProcName() const;

 private:
  std::string FProcName;
};

}  // namespace kestrune
