#include "dataset/CustomStoredProc.h"

#include "core/Util.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Scope.h"

namespace kestrune {
namespace {

/// By the catalogue's domain number.
// clang-format off
constexpr TVeluneParamDataType kDomainTypes[] = {
    /*  0 */ vtUnknown, vtInteger, vtInteger, vtFloat,    vtFloat,
    /*  5 */ vtFloat,   vtDate,    vtString,  vtString,   vtString,
    /* 10 */ vtMemo,    vtBinary,  vtBlob,    vtDateTime, vtTime,
    /* 15 */ vtUnknown, vtUnknown, vtUnknown, vtUnknown,  vtInteger,
    /* 20 */ vtInt64,   vtInt64,   vtInteger, vtInt64,    vtBoolean,
    /* 25 */ vtUnknown, vtUnknown, vtFloat,   vtBinary,   vtUnknown,
    /* 30 */ vtBoolean, vtUnknown, vtString,  vtString,   vtString,
    /* 35 */ vtString,  vtMemo,
};
// clang-format on

TVeluneParamDataType TypeOfDomain(std::uint8_t domain) {
  return domain < std::size(kDomainTypes) ? kDomainTypes[domain] : vtUnknown;
}

std::uint8_t LowByte(const vcl::Variant& number) { return static_cast<std::uint8_t>(number.ToInteger()); }

}  // namespace

const vcl::TClass& TVeluneCustomStoredProc::Class() {
  static const auto info =
      vcl::DescribeClass<TVeluneCustomStoredProc, TVeluneDataset>("TVeluneCustomStoredProc");
  return info;
}

void TVeluneCustomStoredProc::SetStoredProcName(std::string_view name) {
  if (IsReading()) {
    FProcName = name;
    return;
  }
  CheckInactive();
  if (name == FProcName) return;
  FProcName = vcl::Trim(name);
  UnPrepare();
  FParams.Clear();
  FSQL.Clear();
}

void TVeluneCustomStoredProc::PSSetCommandText(std::string_view commandText) {
  if (!commandText.empty()) SetStoredProcName(commandText);
}

void TVeluneCustomStoredProc::SetParamsList(const TVeluneParams& params) {
  CheckInactive();
  const bool wasPrepared = GetPrepared();
  if (wasPrepared) UnPrepare();
  FParams.Assign(params);
  if (wasPrepared) Prepare();
}

void TVeluneCustomStoredProc::CopyParams(TVeluneParams& params) {
  if (!GetPrepared() && FParams.GetCount() == 0) {
    const vcl::ScopedValue queryMode(FQueryMode, true);
    vcl::TryFinally([this] { Prepare(); }, [this] { UnPrepare(); });
  }
  params.CopyExactly(FParams);
}

TZelQualifiedName TVeluneCustomStoredProc::GetQualifiedProcName() const {
  std::optional<TZelQualifiedName> procedure = ZelSplitQualifiedName(FProcName);
  if (!procedure) vcl::DatabaseErrorFmt(ZEL_ERR_NAME_NOT_CLOSED, {FProcName}, this);
  return std::move(*procedure);
}

void TVeluneCustomStoredProc::CreateParamDesc() {
  const TZelQualifiedName procedure = GetQualifiedProcName();
  const std::unique_ptr<TVeluneSQL> catalogue = CreateSecondSQL();
  TVeluneParams found;
  for (bool more = catalogue->OpenRead(QuerySPParamList(procedure.Owner), {procedure.Name}); more;
       more = catalogue->Next()) {
    const auto direction = static_cast<TVeluneParamType>(LowByte(catalogue->GetFieldValue("parm_type")));
    if (direction == vptUnknown) continue;
    TVeluneParam& param = found.CreateParam(vcl::TrimRight(catalogue->GetFieldValue("parm_name").ToString()));
    param.SetDataType(TypeOfDomain(LowByte(catalogue->GetFieldValue("data_type"))));
    param.SetParamType(direction);
  }
  // Who may not read the catalogue can still call a procedure without parameters. But a list that broke off
  // must not pass for the whole.
  const bool refused = !catalogue->GetOpened() && GetSession()->GetConnected();
  if (!refused) VeluneCheckError(catalogue->GetLastError(), catalogue->GetLastErrorCode());
  FParams.CopyExactly(found);
  SetServerParams();
}

void TVeluneCustomStoredProc::SetServerParams() {
  std::string resultVar;
  std::string args;
  for (int i = 0; i < FParams.GetCount(); ++i) {
    const TVeluneParam& param = FParams.GetParam(i);
    const std::string& alias = param.GetAlias();
    const std::string marker = ':' + alias.substr(alias.starts_with('@') ? 1 : 0);
    if (param.GetParamType() == vptResult)
      resultVar = marker;
    else if (param.GetParamType() != vptUnknown)
      ZelConcateField(args, ",", marker);
  }
  FSQL.Clear();
  if (!FProcName.empty()) BuildSPCallStatement(resultVar, args);
}

void TVeluneCustomStoredProc::PrepareSQL(std::string_view text) {
  int results = 0;
  for (int i = 0; i < FParams.GetCount(); ++i) {
    const TVeluneParam& param = FParams.GetParam(i);
    if (param.GetParamType() == vptUnknown)
      vcl::DatabaseErrorFmt(SZelNoParameterType, {param.GetAlias()}, this);
    if (param.GetParamType() == vptResult) ++results;
  }
  if (results > 1) vcl::DatabaseError(SZelTooManyResultProcParams, this);
  TVeluneDataset::PrepareSQL(text);
}

void TVeluneCustomStoredProc::CreateCursor(bool isQuery) {
  if (FProcName.empty()) vcl::DatabaseError(SZelNoStoredProcName, this);
  SetStatementPrepared(true);
  GetCursor(isQuery);
}

void TVeluneCustomStoredProc::GetCursor(bool isQuery) {
  TVeluneDataset::GetCursor(isQuery);
  // An open has no outputs: the statement's would be those of an earlier execution.
  if (!isQuery) GetResults();
}

void TVeluneCustomStoredProc::ExecProc() {
  CheckInactive();
  SetDBFlag(dbfExecProc, true);
  vcl::TryFinally([this] { CreateCursor(false); }, [this] { SetDBFlag(dbfExecProc, false); });
}

void TVeluneCustomStoredProc::GetResults() {
  TVeluneSQL& statement = GetVeluneSQL();
  for (TVeluneParam* param : FParams.GetDistinctParams()) {
    const bool isOutput = param->GetParamType() != vptUnknown && param->GetParamType() != vptInput;
    if (!isOutput || statement.GetVariablesExecOut().IndexOf(param->GetName()) < 0) continue;
    const vcl::Variant value = statement.GetOutVar(param->GetName());
    const auto* bytes = value.GetIf<vcl::TBytes>();
    if (bytes && (param->GetDataType() == vtBinary || param->GetDataType() == vtBlob))
      param->SetBlobData(*bytes);
    else
      param->SetAsVariant(value);
  }
}

}  // namespace kestrune
