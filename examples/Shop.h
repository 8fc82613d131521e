#pragma once

#include <filesystem>

#include "asa/ZelAsa.h"

/// A small shop database in a temporary folder, which is removed with this object:
///
///     customers(id, name, city, notes)
///     orders(id, customer, placed, item, quantity, price)
///     procedure turnover(in buyer, out total)
class TShop {
 public:
  TShop();
  TShop(const TShop&) = delete;
  TShop& operator=(const TShop&) = delete;
  ~TShop();

  /// Gives a session the shop's login; it connects when it is first used.
  void SetLogin(kestrune::TAsaSession& session) const;

 private:
  void Fill() const;

  std::filesystem::path FFolder;
};
