#include "asadesign/ZelAsaEd.h"

#include "asacomponents/ZelAsaDS.h"
#include "asacomponents/ZelAsaLg.h"
#include "design/ZelAbout.h"
#include "platform/rtl/Text.h"

namespace kestrune {

void TAsaAboutComponentEditor::Edit() {
  TVeluneAboutBox box;
  box.SupportedDatabase = "Sybase SQL Anywhere";
  box.ShowModal();
}

void TAsaLoginComponentEditor::Edit() {
  auto* login = dynamic_cast<TAsaLogin*>(&GetComponent());
  if (!login) return;
  login->Execute();
  GetDesigner().Modified();
}

void TAsaLoginComponentEditor::ExecuteVerb(int index) {
  if (index == 0) Edit();
}

void TAsaStoredProcNameProperty::GetValues(const std::function<void(std::string_view)>& add) {
  TAsaDataset procedures;
  procedures.SetSession(dynamic_cast<TAsaStoredProc&>(GetFirstComponent()).GetSession());
  procedures.GetSQL().Add(
      "select user_name, proc_name from sys.sysprocedure, sys.sysuserperms "
      "where creator=user_id order by 1,2");
  const auto text = [&](std::string_view field) {
    return std::string(vcl::TrimRight(procedures.FieldByName(field).GetAsString()));
  };
  for (procedures.Open(); !procedures.GetEof(); procedures.Next())
    add(text("user_name") + "." + text("proc_name"));
  procedures.Close();
}

void ZelAsaEd::Register() {
  vcl::RegisterPropertyEditor<TVeluneLibFileProperty>(TAsaSession::Class(), "LibraryFile");
  vcl::RegisterPropertyEditor<TVelunePathProperty>(TAsaSession::Class(), "LibraryPath");
  vcl::RegisterPropertyEditor<TVeluneDBFileProperty>(TAsaSession::Class(), "LoginDatabase");
  vcl::RegisterComponentEditor<TAsaAboutComponentEditor>(TAsaSession::Class());
  vcl::RegisterComponentEditor<TAsaLoginComponentEditor>(TAsaLogin::Class());
  vcl::RegisterPropertyEditor<TAsaStoredProcNameProperty>(TAsaStoredProc::Class(), "StoredProcName");
}

}  // namespace kestrune
