#pragma once

#include "asa/ZelAsa.h"
#include "bench/Work.h"
#include "platform/dbx/Interfaces.h"

namespace bench {

/// The work as an application does it, with default settings but for `WantExceptions`.
class KestruneSide {
 public:
  explicit KestruneSide(const std::string& file);

  Checksum ScanStatement();
  Checksum ScanDataset();
  /// Opens the scan through a statement and through a dataset, and reads the first row of each.
  Checksum FirstRows();
  Checksum LookUp(const Keys& keys);
  void Insert(const Orders& orders);
  /// Stores a blob through a dataset and reads it back, both in pieces of 4 KB.
  void RoundTripBlob(std::size_t size);
  void Run(const std::string& sql) { FSql.Execute(sql); }

 private:
  Order CurrentOrder();

  kestrune::TAsaSession FSession;
  kestrune::TAsaSQL FSql;
};

/// The same through the driver library.
class DriverSide {
 public:
  explicit DriverSide(const std::string& file);

  Checksum Scan();

 private:
  dbx::Ref<dbx::ISQLDriver> FDriver;
  dbx::Ref<dbx::ISQLConnection> FConnection;
};

}  // namespace bench
