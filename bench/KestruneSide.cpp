#include "bench/KestruneSide.h"

#include <dlfcn.h>

#include <stdexcept>

#include "asacomponents/ZelAsaDS.h"

namespace bench {
namespace {

using namespace kestrune;

constexpr char kUser[] = "bench";
constexpr char kPassword[] = "mark";

void Require(bool condition, const char* failure) {
  if (!condition) throw std::runtime_error(failure);
}

}  // namespace

KestruneSide::KestruneSide(const std::string& file) {
  FSession.SetServerType(stServer);
  FSession.SetLoginDatabase(file);
  FSession.SetLoginUser(kUser);
  FSession.SetLoginPassword(kPassword);
  FSession.SetWantExceptions(true);
  FSession.Open();
  FSql.SetSession(&FSession);
  FSql.SetWantExceptions(true);
}

Order KestruneSide::CurrentOrder() {
  return {FSql.GetFieldValue(0).ToInteger(), FSql.GetFieldValue(1).ToInteger(),
          FSql.GetFieldValue(2).ToString(), FSql.GetFieldValue(3).ToString(),
          FSql.GetFieldValue(4).ToDouble()};
}

Checksum KestruneSide::ScanStatement() {
  Checksum sum;
  for (bool onRow = FSql.OpenRead(kScan); onRow; onRow = FSql.Next()) sum.Add(CurrentOrder());
  FSql.Unprepare();
  return sum;
}

Checksum KestruneSide::ScanDataset() {
  TAsaDataset orders;
  orders.SetSession(&FSession);
  orders.GetSQL().SetText(kScan);
  orders.Open();
  const vcl::TField& id = orders.FieldByName("id");
  const vcl::TField& customer = orders.FieldByName("customer");
  const vcl::TField& name = orders.FieldByName("name");
  const vcl::TField& city = orders.FieldByName("city");
  const vcl::TField& amount = orders.FieldByName("amount");

  Checksum sum;
  for (; !orders.GetEof(); orders.Next())
    sum.Add({id.GetAsInteger(), customer.GetAsInteger(), name.GetAsString(), city.GetAsString(),
             amount.GetAsFloat()});
  return sum;
}

Checksum KestruneSide::FirstRows() {
  Checksum sum;
  Require(FSql.OpenRead(kScan), "The table is empty");
  sum.Add(CurrentOrder());
  FSql.Unprepare();

  TAsaDataset orders;
  orders.SetSession(&FSession);
  orders.GetSQL().SetText(kScan);
  orders.Open();
  sum.Add({orders.FieldByName("id").GetAsInteger(), orders.FieldByName("customer").GetAsInteger(),
           orders.FieldByName("name").GetAsString(), orders.FieldByName("city").GetAsString(),
           orders.FieldByName("amount").GetAsFloat()});
  return sum;
}

Checksum KestruneSide::LookUp(const Keys& keys) {
  Checksum sum;
  FSql.PrepareOpen(kLookUp);
  for (const std::int32_t key : keys)
    if (FSql.OpenReadPrepared({key})) sum.Add(CurrentOrder());
  FSql.Unprepare();
  return sum;
}

void KestruneSide::Insert(const Orders& orders) {
  FSession.StartTransaction();
  FSql.PrepareExecute(kInsert);
  for (const Order& order : orders)
    FSql.ExecutePrepared({order.Id, order.Customer, order.Name, order.City, order.Amount});
  FSession.Commit();
}

void KestruneSide::RoundTripBlob(std::size_t size) {
  TAsaDataset files;
  files.SetSession(&FSession);
  files.GetSQL().SetText("select * from files");
  files.SetReadOnly(false);
  files.Open();
  vcl::TField& content = files.FieldByName("content");

  vcl::TBytes piece(4096);
  const std::size_t pieces = size / piece.size();
  files.Append();
  {
    const auto out = files.CreateBlobStream(content, vcl::bmWrite);
    for (std::size_t i = 0; i < pieces; ++i) {
      vcl::Store(piece, i);
      out->WriteBuffer(piece);
    }
  }
  files.Post();

  const auto in = files.CreateBlobStream(content, vcl::bmRead);
  for (std::size_t i = 0; i < pieces; ++i) {
    in->ReadBuffer(piece);
    Require(vcl::Load<std::size_t>(piece) == i, "The blob came back changed");
  }
}

DriverSide::DriverSide(const std::string& file) {
  void* library = dlopen(win::SearchPath("libdbexpzel.so").value().c_str(), RTLD_NOW);
  Require(library, "The driver could not be loaded");
  reinterpret_cast<dbx::GetDriverFunction>(dlsym(library, "getSQLDriverZEL"))("dblib7.dll", nullptr,
                                                                              FDriver.Out());
  FDriver->getSQLConnection(FConnection.Out());
  Require(FConnection->connect(("servertype=server;dbf=" + file).c_str(), kUser, kPassword) == dbx::kSuccess,
          "The driver could not connect");
}

Checksum DriverSide::Scan() {
  dbx::Ref<dbx::ISQLCommand> command;
  dbx::Ref<dbx::ISQLCursor> cursor;
  FConnection->getSQLCommand(command.Out());
  Require(command->executeImmediate(kScan, cursor.Out()) == dbx::kSuccess,
          "The driver could not open the query");

  Checksum sum;
  while (cursor->next() == dbx::kSuccess) {
    std::int32_t id = 0;
    std::int32_t customer = 0;
    char name[41];
    char city[25];
    double amount = 0;
    dbx::Flag blank = dbx::kFalse;
    cursor->getLong(1, &id, blank);
    cursor->getLong(2, &customer, blank);
    cursor->getString(3, name, blank);
    cursor->getString(4, city, blank);
    cursor->getDouble(5, &amount, blank);
    sum.Add({id, customer, name, city, amount});
  }
  return sum;
}

}  // namespace bench
