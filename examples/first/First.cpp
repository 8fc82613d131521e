// A first program: it keeps a list of teas in a database in the current folder.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "asacomponents/ZelAsaDS.h"

using namespace kestrune;

int main() try {
  // An empty file is a new database, and whoever logs in first owns it.
  const std::string file = std::filesystem::absolute("teas.db");
  std::ofstream(file, std::ios::app).close();

  TAsaSession session;
  session.SetServerType(stServer);
  session.SetLoginDatabase(file);
  session.SetLoginUser("keeper");
  session.SetLoginPassword("open sesame");
  session.Open();

  TAsaSQL sql;
  sql.SetSession(&session);
  sql.SetWantExceptions(true);
  sql.Execute("create table if not exists teas(name varchar(20), price decimal(6, 2))");
  sql.Execute("insert into teas values (?, ?), (?, ?)", {"Sencha", 7.25, "Assam", 4.5});

  TAsaDataset teas;
  teas.SetSession(&session);
  teas.GetSQL().SetText("select * from teas where price < :limit order by name");
  teas.ParamByName("limit").SetAsInteger(10);
  for (teas.Open(); !teas.GetEof(); teas.Next()) std::cout << teas.FieldByName("name").GetAsString() << '\n';
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
