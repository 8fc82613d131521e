#pragma once

/// For each metadata request: its catalogue query, and the columns that hosts expect in the answer.

#include <span>
#include <string_view>

#include "core/FieldDefs.h"
#include "platform/dbx/Codes.h"
#include "platform/windows/CodePage.h"

namespace kestrune {

/// Column n of an answer stands for column n of the query.
struct TMetaDataColumn {
  enum class Source {
    None,
    Query,
    NullText,       ///< The text "<NULL>".
    WidthOfDomain,  ///< The query's value where the row's domain is text or bytes, else 0.
    TypeOfDomain,   ///< The field type of the query's domain number.
    RecNo,
    // What the cursor of a query on a column shows of it, from the row's domain, width and scale.
    ColumnType,
    ColumnSubType,
    ColumnLength,
    ColumnPrecision,
  };

  win::AnsiView Name;
  dbx::FieldType Type;
  Source From = Source::Query;
  dbx::LongWord Length = 0;  ///< 0: the query's length and precision.
};

struct TMetaDataLayout {
  /// For `vcl::Format`. Those of columns and indices take a table's name; that of parameters a procedure's
  /// name and a condition on its owner's `user_name`.
  std::string_view Query;
  std::span<const TMetaDataColumn> Columns;
  dbx::Word FilterColumn;
};

extern const TMetaDataLayout kTablesLayout;
extern const TMetaDataLayout kProceduresLayout;
extern const TMetaDataLayout kColumnsLayout;
extern const TMetaDataLayout kProcedureParamsLayout;
extern const TMetaDataLayout kIndicesLayout;

/// Where the queries of columns and of parameters have the domain number, the width and the scale.
inline constexpr dbx::Word kDomainColumn = 8;
inline constexpr dbx::Word kWidthColumn = 11;
inline constexpr dbx::Word kScaleColumn = 13;

/// As a parameter's type: it keeps the width and the sign of an integer.
dbx::FieldType TypeOfDomain(dbx::Integer domain);
/// A column of the domain as the server describes it to a query.
TVeluneFieldAttributes ColumnOfDomain(dbx::Integer domain, dbx::Integer width, dbx::Integer scale);

}  // namespace kestrune
