#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "asa/Types.h"

namespace kestrune {

/// Splits a connect string into the driver's own keywords and the parameters that pass through to the client
/// library, each where the library sees it end (`TAsaConnectionStrings::EndOfParameter`). The first of a
/// repeated name counts.
class TSQLConnectionParamsParser {
 public:
  /// Raises `EAsaException` for a quote or bracket that is not closed.
  explicit TSQLConnectionParamsParser(std::string_view params);

  /// The pass-through parameters, in order and as written.
  const std::string& GetClientParams() const { return FClientParams; }

  bool GetCommitOnDisconnect(bool fallback) const;
  bool GetOEMConvert(bool fallback) const;
  bool GetTrimBlanks(bool fallback) const;
  bool GetWantRowCounts(bool fallback) const;
  TAsaServerType GetServerType(TAsaServerType fallback) const;

  /// The value of any parameter, without quotes around it; empty when there is none.
  std::string GetValue(std::string_view name) const;

 private:
  struct TOption {
    std::string Name;
    std::string Value;
  };

  const std::string* Find(std::string_view name) const;
  bool GetFlag(std::string_view name, bool fallback) const;

  std::vector<TOption> FOptions;
  std::string FClientParams;
};

}  // namespace kestrune
