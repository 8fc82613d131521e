#include "dbexpress/Connection.h"
#include "dbexpress/HostValues.h"
#include "dbexpress/dbxzel.h"

namespace kestrune {
namespace {

class TSQLDriverZEL final : public TInterfacedObject<TSQLDriverZEL, dbx::ISQLDriver> {
 public:
  explicit TSQLDriverZEL(const char* vendorLib) : FVendorLib(ReadHostText(vendorLib)) {}

  dbx::SQLResult getSQLConnection(dbx::ISQLConnection*& connection) noexcept override {
    return TErrorList().Guard([&] { TSQLConnectionZEL::HandOut(connection, FVendorLib); });
  }
  dbx::SQLResult SetOption(dbx::Integer option, dbx::LongInt) noexcept override {
    return option == dbx::eDrvRestrict ? dbx::kSuccess : dbx::kNotSupported;
  }
  dbx::SQLResult GetOption(dbx::Integer, void*, dbx::SmallInt, dbx::SmallInt&) noexcept override {
    return dbx::kNotSupported;
  }

 private:
  std::string FVendorLib;
};

[[gnu::constructor]] void RegisterDriver() { dbx::LinkedDriver = getSQLDriverZEL; }

}  // namespace
}  // namespace kestrune

dbx::SQLResult getSQLDriverZEL(const char* vendorLib, const char*, dbx::ISQLDriver*& driver) noexcept {
  return kestrune::TErrorList().Guard([&] { kestrune::TSQLDriverZEL::HandOut(driver, vendorLib); });
}
