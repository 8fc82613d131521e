#include "asacomponents/AlertProcedures.h"

#include "core/Util.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

/// The procedure's owner and a point. Empty when the catalogue doesn't tell: the call then reports what is
/// wrong.
std::string GetProcCreator(std::string_view procName, TAsaSQL& sql) {
  try {
    const bool found = sql.OpenRead(vcl::Format(
        "select user_name from sys.sysprocedure, sys.sysuserperms where creator=user_id and proc_name='%s'",
        {procName}));
    const std::string owner = found ? sql.GetFieldValue(0).ToString() : "";
    sql.Close();
    if (owner.empty()) return {};
    const bool plain =
        ZelIsPlainIdentifier(owner) && !static_cast<TAsaSession*>(sql.GetSession())->NeedQuotes(owner);
    return (plain ? owner : vcl::QuotedStr(owner, '"')) + '.';
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

std::string TAlertProcedure::CallText(TAsaSQL& sql) const {
  return vcl::Format("?=call %s%s(%s)", {GetProcCreator(Name, sql), Name, Placeholders});
}

std::string_view AlertCodeText(int code) {
  switch (code) {
    case AlertCode::InvalidHandle: return SZelAlertInvalidHandle;
    case AlertCode::RequestCancelled: return SZelAlertRequestCancelled;
    case AlertCode::InvalidMessageName: return SZelAlertInvalidMessageName;
    case AlertCode::NoMessageWaiting: return SZelAlertNoMessageWaiting;
    case AlertCode::Timeout: return SZelAlertTimeout;
    case AlertCode::NoSubscribers: return SZelAlertNoSubscribers;
    case AlertCode::SubscriberLimitExceeded: return SZelAlertSubscriberLimitExceeded;
    case AlertCode::IllegalFuncCall: return SZelAlertIllegalFuncCall;
    case AlertCode::UnspecifiedError: return SZelAlertUnspecifiedError;
    default: return {};
  }
}

}  // namespace kestrune
