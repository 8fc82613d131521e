#pragma once

#include <memory>

#include "asa/AsaSql.h"
#include "asacomponents/FieldConversions.h"
#include "dataset/Dataset.h"

namespace kestrune {

/// Puts a `TVeluneDataset` of any kind on a `TAsaSQL`.
template <std::derived_from<TVeluneDataset> Dataset>
class TAsaDatasetBase : public Dataset {
 public:
  ~TAsaDatasetBase() override { Dataset::ShutDown(); }

  /// Record numbers and counts are exact only when the server reports row counts.
  bool IsSequenced() const override {
    const auto* session = dynamic_cast<const TAsaSession*>(Dataset::GetSession());
    return Dataset::IsSequenced() && session && session->GetWantRowCounts();
  }

 protected:
  TAsaDatasetBase() { Dataset::SetUp(); }

  TAsaSQL& GetAsaSQL() const { return static_cast<TAsaSQL&>(Dataset::GetVeluneSQL()); }

  std::unique_ptr<TVeluneSQL> CreateVeluneSQL() final { return std::make_unique<TAsaSQL>(); }
  void RecBufToField(const TVeluneFieldDef& def, vcl::ByteView column, vcl::ByteSpan field) const override {
    AsaRecBufToField(def, column, field);
  }
  void FieldToRecBuf(const TVeluneFieldDef& def, vcl::ByteSpan column, vcl::ByteView field) const override {
    AsaFieldToRecBuf(def, column, field);
  }
};

}  // namespace kestrune
