#include "asacomponents/Login.h"

#include "asacomponents/LoginForm.h"
#include "asacomponents/ZelAsaLg.h"
#include "platform/rtl/FileName.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

constexpr std::string_view kStartKey = "start=";

std::string StartLineOf(std::string serverParams) {
  if (const auto key = vcl::FindText(serverParams, kStartKey); key != std::string::npos)
    serverParams.erase(key, kStartKey.size());
  return std::string(vcl::Trim(serverParams));
}

std::string ServerParamsOf(const std::string& startLine, const std::string& before) {
  // A key that stood behind other parameters cannot be put back in front of them.
  const std::size_t key = vcl::FindText(vcl::Trim(before), kStartKey);
  if (key != 0 && key != std::string::npos && startLine == StartLineOf(before)) return before;

  if (vcl::Trim(startLine).empty()) return {};
  if (vcl::FindText(startLine, kStartKey) != std::string::npos) return startLine;
  return std::string(kStartKey) + startLine;
}

void ShowDetails(const TAsaSession& session, TAsaLoginForm& form) {
  form.SetComboVendorLib(vcl::Trim(session.GetLibraryFile()));
  form.edServerName.SetText(session.GetLoginEngineName());
  form.edStartLine.SetText(StartLineOf(session.GetServerParams()));
  form.edDatabase.SetText(session.GetLoginDatabase());
  form.edConnParams.SetText(session.GetClientParams());
  form.odDatabase.SetFileName(session.GetLoginDatabase());
}

void StoreDetails(const TAsaLoginForm& form, TAsaSession& session) {
  session.SetLibraryFile(form.GetComboVendorLib(vcl::Trim(session.GetLibraryFile())));
  session.SetLoginEngineName(form.edServerName.GetText());
  session.SetServerParams(ServerParamsOf(form.edStartLine.GetText(), session.GetServerParams()));
  session.SetServerType(session.GetServerParams().empty() ? stClient : stServer);
  session.SetLoginDatabase(form.edDatabase.GetText());
  session.SetClientParams(form.edConnParams.GetText());
}

}  // namespace

std::span<const std::string_view> EnumNames(TAsaLoginOption) {
  static constexpr std::string_view kNames[] = {"loAutoConnect", "loAutoLibraryPath", "loAllowDetails",
                                                "loAlwaysDetails"};
  return kNames;
}

const vcl::TClass& TAsaLogin::Class() {
  static const auto info = vcl::DescribeClass<TAsaLogin, TComponent>(
      "TAsaLogin",
      {
          vcl::Property("Options", &TAsaLogin::GetOptions, &TAsaLogin::SetOptions, kDefaultOptions),
          vcl::Property("Session", &TAsaLogin::GetSession, &TAsaLogin::SetSession),
      });
  return info;
}

void TAsaLogin::SetOptions(TAsaLoginOptions options) {
  if (options.Contains(loAlwaysDetails)) options.Exclude(loAllowDetails);
  FOptions = options;
}

TAsaSession& TAsaLogin::Session() const {
  if (!GetSession()) throw EVeluneException(ZEL_ERR_SESS_NIL);
  return *GetSession();
}

void TAsaLogin::Execute() {
  const bool hasLogin = !Session().GetLoginUser().empty() && !Session().GetLoginPassword().empty();
  if (hasLogin && FOptions.Contains(loAutoConnect) && TryReconnect()) return;
  DoLogin();
}

bool TAsaLogin::TryReconnect() {
  try {
    Session().Close();
    Session().Open();
    return true;
  } catch (const std::exception&) {
    ZelApplicationHandleException(this);
    return false;
  }
}

void TAsaLogin::DoLogin() {
  const bool withDetails = FOptions.Contains(loAllowDetails) || FOptions.Contains(loAlwaysDetails);
  TAsaLoginForm form;
  form.edUserID.SetText(Session().GetLoginUser());
  form.edPassword.SetText(Session().GetLoginPassword());
  if (withDetails) ShowDetails(Session(), form);
  form.SetToggleMore(FOptions.Contains(loAlwaysDetails));
  form.SetVisibleMore(FOptions.Contains(loAllowDetails));
  if (form.ShowModal() != vcl::mrOk) return;

  TAsaSession& session = Session();  // Only now: anything may have happened while the dialog was up.
  const std::string oldFile(vcl::Trim(session.GetLibraryFile()));
  const std::string oldPath(vcl::Trim(session.GetLibraryPath()));
  session.Close();
  session.SetLoginUser(form.edUserID.GetText());
  session.SetLoginPassword(form.edPassword.GetText());
  if (withDetails) {
    StoreDetails(form, session);
    const std::string_view folder = vcl::ExtractFilePath(session.GetLoginDatabase());
    if (FOptions.Contains(loAutoLibraryPath) && !folder.empty() && oldPath.empty())
      session.SetLibraryPath(folder);
  }
  try {
    session.Open();
  } catch (...) {
    // An error from after the connection was made leaves it open, and the library could then not be changed.
    session.Close();
    session.SetLibraryFile(oldFile);
    session.SetLibraryPath(oldPath);
    throw;
  }
}

void ZelAsaLg::Register() { vcl::RegisterComponents("Kestrune", {&TAsaLogin::Class()}); }

}  // namespace kestrune
