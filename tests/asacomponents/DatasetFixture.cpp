#include "tests/asacomponents/DatasetFixture.h"

#include "core/Util.h"

namespace test {

Grid::Grid(vcl::TDataSet& dataSet) {
  FSource.SetDataSet(&dataSet);
  SetBufferCount(kRows);
  SetDataSource(&FSource);
}

std::vector<std::string> Grid::Paint(std::string_view field) {
  const int active = GetActiveRecord();
  std::vector<std::string> cells(GetRecordCount());
  vcl::TryFinally(
      [&] {
        for (int row = 0; row < std::ssize(cells); ++row) {
          SetActiveRecord(row);
          cells[row] = GetDataSet()->FieldByName(field).GetAsString();
        }
      },
      [&] { SetActiveRecord(active); });
  return cells;
}

DatasetFixture::DatasetFixture() {
  db.Run(
      "create table items(id integer default autoincrement primary key, name varchar(10) unique, qty "
      "integer, "
      "note long varchar)");
  db.Run("insert into items values (1, 'ann', 10, 'first'), (2, 'bob', 20, 'second'), (3, 'cy', 30, null)");
  ds.SetSession(session.get());
}

void DatasetFixture::Browse(std::string_view sql) {
  ds.GetSQL().SetText(sql);
  ds.Open();
}

void DatasetFixture::OpenToEdit(std::string_view sql) {
  ds.GetSQL().SetText(sql);
  ds.SetReadOnly(false);
  ds.Open();
}

std::string DatasetFixture::Walk(vcl::TDataSet& dataSet, std::string_view field) {
  std::string texts;
  for (dataSet.First(); !dataSet.GetEof(); dataSet.Next())
    kestrune::ZelConcateField(texts, " ", dataSet.FieldByName(field).GetAsString());
  return texts;
}

std::string DatasetFixture::Stored(const std::string& expression) {
  const vcl::Variant texts = db.Value("select group_concat(v, ' ') from (select coalesce(" + expression +
                                      ", '-') as v from items order by id)");
  return texts.IsNull() ? "" : texts.ToString();
}

}  // namespace test
