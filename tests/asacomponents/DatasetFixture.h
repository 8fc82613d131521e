#pragma once

#include <memory>
#include <string>
#include <vector>

#include "asacomponents/ZelAsaDS.h"
#include "tests/support/ClientSpy.h"
#include "tests/support/Database.h"

namespace test {

inline constexpr char kRowChanged[] = "Couldn't perform the edit because another user changed the record";
inline constexpr int kConnectionLost = -308;

/// What a grid has: a link to 20 records.
class Grid : public vcl::TDataLink {
 public:
  static constexpr int kRows = 20;

  explicit Grid(vcl::TDataSet& dataSet);

  /// Reads a field of every row, as painting does.
  std::vector<std::string> Paint(std::string_view field);

 private:
  vcl::TDataSource FSource;
};

/// A dataset `ds` on a session that `spy` watches. `db` is another user, and has made this table:
///
///     id  name  qty  note
///     1   ann   10   first
///     2   bob   20   second
///     3   cy    30   NULL
class DatasetFixture : public testing::Test {
 protected:
  static constexpr char kItems[] = "select * from items order by id";

  DatasetFixture();

  /// Open `ds`.
  void Browse(std::string_view sql = kItems);
  void OpenToEdit(std::string_view sql = kItems);

  vcl::TField& Field(std::string_view name) { return ds.FieldByName(name); }
  std::string Text(std::string_view field) { return Field(field).GetAsString(); }
  /// A field's texts from the first record to the last, with blanks between them.
  static std::string Walk(vcl::TDataSet& dataSet, std::string_view field);
  /// An expression over the committed rows, in the order of their ids and with blanks between them.
  std::string Stored(const std::string& expression);

  Database db;
  ClientSpy spy;
  std::unique_ptr<kestrune::TAsaSession> session = db.Connect(ClientSpy::File());
  kestrune::TAsaDataset ds;
};

}  // namespace test
