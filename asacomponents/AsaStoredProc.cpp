#include "asacomponents/AsaStoredProc.h"

#include "platform/rtl/Properties.h"

namespace kestrune {
namespace {

/// Keeps to the procedure `pr`, of the user `up`, that a call runs: the owner's when there is one, else the
/// user's own, or else the one made first, as the server chooses.
std::string OwnerCondition(std::string_view owner) {
  if (!owner.empty()) return " and up.user_name=" + vcl::QuotedStr(owner);
  return " and pr.proc_id=(select min(p.proc_id) from sys.sysprocedure p, sys.sysuserperms u"
         " where p.creator=u.user_id and p.proc_name=pr.proc_name and (u.user_name=current user or not exists"
         " (select 1 from sys.sysprocedure o, sys.sysuserperms w where o.creator=w.user_id"
         " and o.proc_name=pr.proc_name and w.user_name=current user)))";
}

}  // namespace

const vcl::TClass& TAsaCustomStoredProc::Class() {
  static const auto info =
      vcl::DescribeClass<TAsaCustomStoredProc, TVeluneCustomStoredProc>("TAsaCustomStoredProc");
  return info;
}

std::string TAsaCustomStoredProc::QuerySPParamList(std::string_view owner) const {
  // The catalogue's own parm_type is 0 for an argument and 4 for a return value.
  return vcl::Format(
      "select parm_name, case"
      " when parm_mode_in='Y' and parm_mode_out='N' and pp.parm_type=0 then 1"
      " when parm_mode_in='Y' and parm_mode_out='Y' and pp.parm_type=0 then 2"
      " when parm_mode_in='N' and parm_mode_out='Y' and pp.parm_type=0 then 3"
      " when parm_mode_in='N' and parm_mode_out='Y' and pp.parm_type=4 then 4"
      " else 0 end as parm_type, domain_id as data_type"
      " from sys.sysprocedure pr, sys.sysprocparm pp, sys.sysuserperms up"
      " where pr.proc_id=pp.proc_id and creator=user_id and proc_name=:proc_name%s"
      " order by pp.proc_id, parm_id",
      {OwnerCondition(owner)});
}

void TAsaCustomStoredProc::BuildSPCallStatement(std::string_view resultVar, std::string_view args) {
  // The name as the call must write it, whether it was given with quotes or without.
  const TZelQualifiedName procedure = GetQualifiedProcName();
  auto& session = static_cast<TAsaSession&>(*GetSession());
  std::string name = session.QuoteIdentifier(procedure.Name);
  if (!procedure.Owner.empty()) name = session.QuoteIdentifier(procedure.Owner) + '.' + name;
  FSQL.Add(resultVar.empty() ? vcl::Format("call %s(%s)", {name, args})
                             : vcl::Format("%s = call %s(%s)", {resultVar, name, args}));
}

bool TAsaCustomStoredProc::SPNeedsLateDescribe() {
  const TZelQualifiedName procedure = GetQualifiedProcName();
  const std::string sql =
      "select proc_defn from sys.sysprocedure pr, sys.sysuserperms up where creator=user_id and "
      "proc_name=:proc_name" +
      OwnerCondition(procedure.Owner);
  const std::unique_ptr<TVeluneSQL> catalogue = CreateSecondSQL();
  if (!catalogue->OpenRead(sql, {procedure.Name})) return false;

  const std::string text = TVeluneSQL::SetVarToStr(catalogue->GetFieldValue("proc_defn"));
  const std::size_t result = text.find("result(");
  return result != std::string::npos && text.find("out") < result;
}

void TAsaCustomStoredProc::GetCursor(bool isQuery) {
  if (isQuery && SPNeedsLateDescribe()) GetAsaSQL().SetResumable(true);
  // Asking the catalogue may have found the connection lost.
  Check(GetPrepared());
  TVeluneCustomStoredProc::GetCursor(isQuery);
}

const vcl::TClass& TAsaStoredProc::Class() {
  using T = TAsaStoredProc;
  static const auto info = vcl::DescribeClass<T, TAsaCustomStoredProc>(
      "TAsaStoredProc", {
                            vcl::ObjectProperty("Params", &T::GetParams),
                            vcl::Property("Session", &T::GetSession, &T::SetSession),
                            vcl::Property("StoredProcName", &T::GetStoredProcName, &T::SetStoredProcName),
                        });
  return info;
}

}  // namespace kestrune
