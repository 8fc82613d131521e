/// The server variables through which blobs travel, piece by piece.

#include <algorithm>
#include <optional>

#include "asa/AsaSqlOperation.h"
#include "asa/ColumnTypes.h"
#include "core/Product.h"
#include "core/Util.h"
#include "platform/rtl/Text.h"

namespace kestrune {

/// A column's name as it can stand in a statement. Only the library knows the reserved words; when it can't
/// say, quotes do no harm.
std::string TAsaSQL::IdentifierOf(const std::string& name) {
  if (ZelIsPlainIdentifier(name) && FClient->sql_needs_quotes) {
    FClient->sql_needs_quotes.Holding(name.c_str());
    if (FClient->SqlCode() == esql::Code::Ok) return name;
  }
  return vcl::QuotedStr(name, '"');
}

/// The variable stands in `blobVars` as soon as it exists, so that it is dropped even if it can't be filled.
void TAsaSQL::InternalCreateBlobVariable(const std::string& identifier, vcl::ByteView value,
                                         vcl::TStrings& blobVars) {
  InternalLocalExecute(vcl::Format("create variable %s long binary", {identifier}));
  blobVars.Add(identifier);
  InternalLocalExecute(vcl::Format("set %s=''", {identifier}));

  const std::string append = vcl::Format("set %s=%s || :blob_host", {identifier, identifier});
  while (!value.empty()) {
    FClient->RaiseHeld();
    const vcl::ByteView piece = value.first(std::min<std::size_t>(value.size(), kMaxBinaryLength));
    const vcl::Variant parameter = StrToVarByte(piece);
    InternalLocalExecute(append, {&parameter, 1});
    value = value.subspan(piece.size());
  }
}

/// Tries every one before it fails with the first error.
void TAsaSQL::DropBlobVariables(std::span<const std::string> identifiers) {
  std::optional<TAsaResult> failure;
  for (const std::string& identifier : identifiers) {
    const win::AnsiString drop = ToClient(vcl::Format("drop variable %s", {identifier}));
    FClient->dbpp_execute_imm.Quietly(drop.c_str(), kExecuteImmediateMode);
    // A cancel that came late must not leave a variable behind, whose name the next operation needs.
    if (FClient->SqlCode() < 0) FClient->dbpp_execute_imm.Quietly(drop.c_str(), kExecuteImmediateMode);
    if (FClient->SqlCode() < 0 && !failure) failure = FAsaSession->ReadResult();
  }
  if (failure) throw TAsaFailure(std::move(*failure));
}

/// Runs a statement of the layer's own, beside the two sides and without a commit. No value is a blob.
void TAsaSQL::InternalLocalExecute(std::string_view sql, TValues values) {
  const win::AnsiString text = ToClient(sql);
  if (values.empty()) {
    FClient->dbpp_execute_imm.Holding(text.c_str(), kExecuteImmediateMode);
    return VerifySuccess();
  }

  esql::StatementNumber statement = 0;
  PrepareStatement(statement, text);
  TAsaDescriptor inputs;
  const vcl::ScopeExit drop([&] { InternalDropStatement(statement); });
  TVeluneVariableDefs variables;
  vcl::TStrings noBlobs;
  InternalSetVariables(values, variables);
  inputs = InternalBindVariables(statement, variables, noBlobs);
  FClient->dbpp_execute_into.Holding(nullptr, szVeluneLibraryShortAnsiName, &statement, inputs.get(),
                                     nullptr);
  VerifySuccess();
}

}  // namespace kestrune
