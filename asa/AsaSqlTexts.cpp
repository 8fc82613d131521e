/// The texts that the server has about a statement: its columns' whole names, its table and its plan.

#include <algorithm>
#include <array>

#include "asa/AsaSqlOperation.h"
#include "core/Product.h"

namespace kestrune {
namespace {

/// Whether a name fills the entry's field, and so may be the start of a longer one.
bool FillsNameField(const esql::Tsqlvar& entry) {
  return entry.sqlname.length >= std::ssize(entry.sqlname.data);
}

win::AnsiView TextIn(const esql::Tsqlvar& entry) {
  return vcl::AnsiOf(
      vcl::UpToZero({static_cast<const std::byte*>(entry.sqldata), std::size_t(entry.sqllen)}));
}

/// A descriptor whose entries have room for a name each; none when the library has no memory for that.
TAsaDescriptor AllocNames(const TAsaClient& client, int count, int maxLength) {
  TAsaDescriptor names = client.AllocDescriptorNoInd(count);
  for (esql::Tsqlvar& entry : names->Entries()) {
    entry.sqltype = esql::Type::String;
    entry.sqllen = static_cast<std::int16_t>(maxLength);
  }
  names->sqld = names->sqln;
  if (!client.FillDescriptor(names)) names.reset();
  return names;
}

}  // namespace

std::string TAsaSQL::NameOf(const esql::Tsqlvar& entry) const {
  return FromClient(esql::TextOf<win::AnsiView>(entry.sqlname.data));
}

/// The names of described entries, for which it asks the library again when one of them may have been cut.
TAsaSQL::TNames TAsaSQL::DescribeNames(std::span<const esql::Tsqlvar> entries,
                                       esql::StatementNumber* statement, int maxLength) {
  TNames result;
  for (const esql::Tsqlvar& entry : entries) result.Names.push_back(NameOf(entry));
  if (sql_lib_version <= 4 || std::ranges::none_of(entries, FillsNameField)) return result;

  result.AreWhole = false;
  const TAsaDescriptor names = AllocNames(*FClient, static_cast<int>(entries.size()), maxLength);
  if (!names) return result;
  FClient->dbpp_describe_names.Holding(nullptr, statement ? szVeluneLibraryShortAnsiName : nullptr, statement,
                                       statement ? nullptr : FCursorName.c_str(), names.get(),
                                       esql::kDescribeLongNames, esql::Names::Columns);
  if (FClient->SqlCode() < 0) return result;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (FillsNameField(entries[i])) result.Names[i] = FromClient(TextIn(names->Entries()[i]));
  result.AreWhole = true;
  return result;
}

std::string TAsaSQL::GetTableName() {
  std::string name;
  if (GetOpened() && sql_lib_version > 4) {
    if (const TAsaDescriptor names = AllocNames(*FClient, 1, kLongNameLength)) {
      FClient->dbpp_describe_names.Quietly(nullptr, nullptr, nullptr, FCursorName.c_str(), names.get(),
                                           esql::kDescribeLongNames, esql::Names::Table);
      if (FClient->SqlCode() == esql::Code::Ok) name = FromClient(TextIn(names->Entries()[0]));
    }
  }
  return name.empty() ? TVeluneSQL::GetTableName() : name;
}

std::string TAsaSQL::Explain() {
  constexpr int kPlanLength = 300;
  Require(GetOpened(), ZEL_ERR_CURS_NOT_OPENED);
  std::string plan;
  Run([&] {
    std::array<std::byte, kPlanLength + 1> text{};
    const TAsaDescriptor descriptor = FClient->AllocSingle(esql::Type::String, text.data(), kPlanLength);
    FClient->dbpp_explain.Holding(FCursorName.c_str(), 0, descriptor.get());
    VerifySuccess();
    plan = FromClient(vcl::AnsiOf(vcl::UpToZero(text)));
    return true;
  });
  return plan;
}

}  // namespace kestrune
