#include "dataset/ZelApp.h"

#include <set>

#include "core/Util.h"
#include "dataset/CustomDataset.h"
#include "dataset/SqlText.h"
#include "platform/forms/DataModule.h"
#include "platform/forms/Form.h"
#include "platform/forms/Screen.h"
#include "platform/rtl/Scope.h"
#include "platform/windows/Collation.h"

namespace kestrune {
namespace {

struct TNameQuery {
  std::vector<std::string> Lines;
  std::string_view NameColumn;
  bool WithOwner = false;
  TOwnedName Table;  ///< For the parameters "user_name" and "table_name", where the text has them.
  /// Entries are procedure names, as a call takes them: quoted where a quote or a point would be misread,
  /// and without an owner each name once.
  bool IsCallable = false;
};

void AddSessions(const vcl::TComponent& owner, vcl::TStrings& list) {
  for (int i = 0; i < owner.GetComponentCount(); ++i) {
    auto* session = dynamic_cast<TVeluneSession*>(&owner.GetComponent(i));
    if (session && !vcl::Trim(session->GetLoginDatabase()).empty())
      list.Add(ZelExtractFilePrefix(session->GetLoginDatabase()), session);
  }
}

void AddNames(TVeluneSession& session, const TNameQuery& query, vcl::TStrings& list,
              TVeluneDatasetClass datasetClass) {
  if (!datasetClass.InheritsFrom(TVeluneCustomDataset::Class()))
    throw vcl::EComponentError(vcl::Format("%s is no query dataset", {datasetClass.GetName()}));
  const std::unique_ptr<vcl::TComponent> component = datasetClass.Create();
  auto& rows = static_cast<TVeluneCustomDataset&>(*component);
  rows.SetSession(&session);
  for (const std::string& line : query.Lines) rows.GetSQL().Add(line);
  if (!query.Table.Name.empty()) rows.ParamByName("table_name").SetAsString(query.Table.Name);
  if (!query.Table.Owner.empty()) rows.ParamByName("user_name").SetAsString(query.Table.Owner);

  const auto text = [&](std::string_view column) {
    return std::string(vcl::TrimRight(rows.FieldByName(column).GetAsString()));
  };
  std::set<std::string> listed;
  for (rows.Open(); !rows.GetEof(); rows.Next()) {
    const std::string owner = query.WithOwner ? text("user_name") : "";
    if (!query.IsCallable) {
      list.Add(owner.empty() ? text(query.NameColumn) : owner + '.' + text(query.NameColumn));
      continue;
    }
    const std::string name = ZelQualifiedName(owner, text(query.NameColumn));
    // Names are the same in any case.
    if (listed.insert(win::UpperCase(name)).second) list.Add(name);
  }
}

/// Replaces the content of `list`, as one change. Without a session it stays empty.
void ListNames(TVeluneSession* session, const TNameQuery& query, vcl::TStrings& list,
               TVeluneDatasetClass datasetClass) {
  list.BeginUpdate();
  vcl::TryFinally(
      [&] {
        list.Clear();
        if (!session) return;
        session->OpenSession(nullptr);
        vcl::TryFinally([&] { AddNames(*session, query, list, datasetClass); },
                        [&] { session->CloseSession(nullptr); });
      },
      [&] { list.EndUpdate(); });
}

}  // namespace

void ZelGetDatabaseNames(vcl::TStrings& list) {
  vcl::TStrings names;
  for (const vcl::TForm* form : vcl::Screen().GetForms()) AddSessions(*form, names);
  for (const vcl::TDataModule* module : vcl::Screen().GetDataModules()) AddSessions(*module, names);
  names.Sort();
  list.Assign(names);
}

TVeluneSession* ZelFindDatabase(std::string_view name) {
  vcl::TStrings names;
  ZelGetDatabaseNames(names);
  const std::string wanted = ZelExtractFilePrefix(name);
  for (int i = 0; i < names.GetCount(); ++i)
    if (names.GetString(i).size() == wanted.size() && vcl::FindText(names.GetString(i), wanted) == 0)
      return static_cast<TVeluneSession*>(names.GetObject(i));
  return nullptr;
}

void ZelGetTableNames(std::string_view databaseName, bool allOwners, bool withOwner, vcl::TStrings& list,
                      TVeluneDatasetClass datasetClass) {
  TNameQuery query{{"select user_name, table_name from sys.systable, sys.sysuserperms where creator=user_id "
                    "and table_type='BASE'"},
                   "table_name",
                   withOwner};
  if (!allOwners) query.Lines.emplace_back(" and creator=1");
  query.Lines.emplace_back(" order by 1,2");
  ListNames(ZelFindDatabase(databaseName), query, list, datasetClass);
}

void ZelGetStoredProcNames(std::string_view databaseName, bool withOwner, vcl::TStrings& list,
                           TVeluneDatasetClass datasetClass) {
  const TNameQuery query{{"select user_name, proc_name from sys.sysprocedure, sys.sysuserperms where "
                          "creator=user_id order by 1,2"},
                         "proc_name",
                         withOwner,
                         {},
                         true};
  ListNames(ZelFindDatabase(databaseName), query, list, datasetClass);
}

void ZelGetFieldNames(std::string_view databaseName, std::string_view tableName, vcl::TStrings& list,
                      TVeluneDatasetClass datasetClass) {
  const TOwnedName table = SplitOwner(tableName);
  const std::string sql = vcl::Format(
      "select column_name from sys.systable st, sys.syscolumn sc, sys.sysuserperms up where "
      "st.table_id=sc.table_id and creator=user_id and table_name=:table_name %sorder by column_id",
      {table.Owner.empty() ? "" : "and user_name=:user_name "});
  ListNames(table.Name.empty() ? nullptr : ZelFindDatabase(databaseName),
            {.Lines = {sql}, .NameColumn = "column_name", .Table = table}, list, datasetClass);
}

}  // namespace kestrune
