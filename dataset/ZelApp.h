#pragma once

/// The databases that an application's sessions reach, and the names in their catalogues.
///
/// A session counts when a form or a data module owns it. Its database's name is that of its `LoginDatabase`,
/// without folder and extension. A name that no session has gives an empty list. Errors of connecting and of
/// the query raise.

#include <string_view>

#include "core/Session.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Strings.h"

namespace kestrune {

/// The class of the dataset that runs the query, such as `TAsaDataset::Class()`: a `TVeluneCustomDataset`.
using TVeluneDatasetClass = const vcl::TClass&;

/// Sorted, each with its session as the object.
void ZelGetDatabaseNames(vcl::TStrings& list);
/// `name` may be a file's path. None when no session has that database.
TVeluneSession* ZelFindDatabase(std::string_view name);

/// The base tables, sorted by owner and name. Without `allOwners`, only those of the user whose id is 1.
/// With `withOwner`, the entries read "owner.name".
void ZelGetTableNames(std::string_view databaseName, bool allOwners, bool withOwner, vcl::TStrings& list,
                      TVeluneDatasetClass datasetClass);
/// The procedures, each in the form that a stored procedure's name takes: a part with a quote or a point in
/// it is quoted. Without `withOwner`, each name once.
void ZelGetStoredProcNames(std::string_view databaseName, bool withOwner, vcl::TStrings& list,
                           TVeluneDatasetClass datasetClass);
/// The columns of "table" or "owner.table", in their order.
void ZelGetFieldNames(std::string_view databaseName, std::string_view tableName, vcl::TStrings& list,
                      TVeluneDatasetClass datasetClass);

}  // namespace kestrune
