#pragma once

#include "platform/db/DataLink.h"

namespace kestrune {

class TVeluneDataset;

/// Keeps a detail dataset in step with its master.
class TVeluneDataLink : public vcl::TDataLink {
 public:
  explicit TVeluneDataLink(TVeluneDataset& detail) : FDataset(detail) {}

 protected:
  void ActiveChanged() override;
  void RecordChanged(vcl::TField* field) override;
  void CheckBrowseMode() override;

 private:
  TVeluneDataset& FDataset;
};

}  // namespace kestrune
