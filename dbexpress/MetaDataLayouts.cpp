#include "dbexpress/MetaDataLayouts.h"

#include <algorithm>

#include "asa/ColumnTypes.h"
#include "platform/esql/Codes.h"

namespace kestrune {
namespace {

using namespace dbx;
using Source = TMetaDataColumn::Source;

constexpr TMetaDataColumn kRecNo{"RECNO", fldINT32, Source::RecNo, 4};
constexpr TMetaDataColumn kCatalogName{"CATALOG_NAME", fldZSTRING, Source::NullText};

constexpr TMetaDataColumn kTablesAnswer[] = {
    kRecNo,
    kCatalogName,
    {"SCHEMA_NAME", fldZSTRING},
    {"TABLE_NAME", fldZSTRING},
    {"TABLE_TYPE", fldINT32, Source::Query, 4},
};

constexpr TMetaDataColumn kProceduresAnswer[] = {
    kRecNo,
    kCatalogName,
    {"SCHEMA_NAME", fldZSTRING},
    {"PROC_NAME", fldZSTRING},
    {"PROC_TYPE", fldINT32, Source::Query, 4},
    {"IN_PARAMS", fldINT32},
    {"OUT_PARAMS", fldINT32},
};

constexpr TMetaDataColumn kColumnsAnswer[] = {
    kRecNo,
    kCatalogName,
    {"SCHEMA_NAME", fldZSTRING},
    {"TABLE_NAME", fldZSTRING},
    {"COLUMN_NAME", fldZSTRING},
    {"COLUMN_POSITION", fldINT32},
    {"COLUMN_TYPE", fldINT32},
    {"COLUMN_DATATYPE", fldINT32, Source::ColumnType},
    {"COLUMN_TYPENAME", fldZSTRING},
    {"COLUMN_SUBTYPE", fldINT32, Source::ColumnSubType},
    {"COLUMN_LENGTH", fldINT32, Source::ColumnLength},
    {"COLUMN_PRECISION", fldINT32, Source::ColumnPrecision},
    {"COLUMN_SCALE", fldINT32},
    {"COLUMN_NULLABLE", fldINT32},
};

constexpr TMetaDataColumn kProcedureParamsAnswer[] = {
    kRecNo,
    kCatalogName,
    {"SCHEMA_NAME", fldZSTRING},
    {"PROCEDURE_NAME", fldZSTRING},
    {"PARAM_NAME", fldZSTRING},
    {"PARAM_POSITION", fldINT32},
    {"PARAM_TYPE", fldINT32},
    {"PARAM_DATATYPE", fldINT32, Source::TypeOfDomain},
    {"PARAM_SUBTYPE", fldINT32},
    {"PARAM_TYPENAME", fldZSTRING},
    {"PARAM_LENGTH", fldINT32},
    {"PARAM_PRECISION", fldINT32, Source::WidthOfDomain},
    {"PARAM_SCALE", fldINT32},
    {"PARAM_NULLABLE", fldINT32},
};

constexpr TMetaDataColumn kIndicesAnswer[] = {
    kRecNo,
    kCatalogName,
    {"SCHEMA_NAME", fldZSTRING},
    {"TABLE_NAME", fldZSTRING},
    {"INDEX_NAME", fldZSTRING},
    {"COLUMN_NAME", fldZSTRING},
    {"COLUMN_POSITION", fldINT32},
    {"PKEY_NAME", fldZSTRING, Source::None},
    {"INDEX_TYPE", fldINT32},
    {"SORT_ORDER", fldZSTRING},
    {"FILTER", fldZSTRING, Source::None},
};

constexpr FieldType kDomainTypes[] = {
    fldUNKNOWN, fldINT16,   fldINT32,   fldFLOAT,     fldFLOAT,    // 0
    fldFLOAT,   fldDATE,    fldZSTRING, fldZSTRING,   fldZSTRING,  // 5
    fldBLOB,    fldBYTES,   fldBLOB,    fldTIMESTAMP, fldTIME,     // 10
    fldUNKNOWN, fldUNKNOWN, fldUNKNOWN, fldUNKNOWN,   fldINT16,    // 15
    fldINT64,   fldUINT32,  fldUINT16,  fldUINT64,    fldBOOL,     // 20
    fldUNKNOWN, fldUNKNOWN, fldFLOAT,   fldVARBYTES,  fldUNKNOWN,  // 25
};

namespace Type = esql::Type;

/// The library's type of each domain, for those that a column can have.
// clang-format off
constexpr std::int16_t kDomainCodes[] = {
    /*  0 */ Type::None,        Type::SmallInt,    Type::Int,              Type::Decimal,        Type::Float,
    /*  5 */ Type::Double,      Type::Date,        Type::Char,             Type::Char,           Type::VarChar,
    /* 10 */ Type::LongVarChar, Type::Binary,      Type::LongBinary,       Type::Timestamp,      Type::Time,
    /* 15 */ Type::None,        Type::None,        Type::None,             Type::None,           Type::TinyInt,
    /* 20 */ Type::BigInt,      Type::UnsignedInt, Type::UnsignedSmallInt, Type::UnsignedBigInt, Type::Bit,
    /* 25 */ Type::None,        Type::None,        Type::Decimal,          Type::Binary,         Type::None,
    /* 30 */ Type::None,        Type::None,        Type::None,             Type::NChar,          Type::None,
    /* 35 */ Type::NVarChar,    Type::LongNVarChar,
};
// clang-format on

constexpr int kMaxUtf8BytesPerChar = 4;

}  // namespace

const TMetaDataLayout kTablesLayout{
    "select null, null, user_name, user_name+'.'+table_name, (if table_type='BASE' then 1 else (if "
    "table_type='VIEW' then 2 else 1 endif) endif) as tab_type from sys.systable, sys.sysuserperms "
    "where creator=user_id and (table_type='%s' or table_type='%s') %s order by 3,4",
    kTablesAnswer, 4};

const TMetaDataLayout kProceduresLayout{
    "select null, null, user_name, user_name+'.'+proc_name, 1, 0, 0 from sys.sysprocedure, "
    "sys.sysuserperms where creator=user_id order by 3,4",
    kProceduresAnswer, 4};

const TMetaDataLayout kColumnsLayout{
    "select null, null, user_name, table_name, column_name, column_id, 8, sc.domain_id as data_type, "
    "sd.domain_name as type_name, (if sc.domain_id=10 then 22 else (if sc.domain_id=12 then 23 else 0"
    " endif) endif) as sub_type, sc.width as data_length, sc.width as data_prec, sc.scale as "
    "data_scale, (if sc.nulls='Y' then 1 else 0 endif) as data_nullable from sys.systable st, "
    "sys.syscolumn sc, sysdomain sd, sys.sysuserperms sp where st.table_id=sc.table_id and "
    "sc.domain_id=sd.domain_id and st.creator=user_id and st.table_name='%s' order by 6",
    kColumnsAnswer, 5};

const TMetaDataLayout kProcedureParamsLayout{
    "select null, null, user_name, proc_name, parm_name, parm_id, (if (parm_mode_in='Y' and "
    "parm_mode_out='N' and parm_type=0) then 1 else (if (parm_mode_in='N' and parm_mode_out='Y' and "
    "parm_type=0) then 2 else (if (parm_mode_in='Y' and parm_mode_out='Y' and parm_type=0) then 3 "
    "else (if (parm_mode_in='N' and parm_mode_out='Y' and parm_type=4) then 4 else 0 endif) endif) "
    "endif) endif) as parm_type, pp.domain_id as data_type, (if pp.domain_id=10 then 22 else (if "
    "pp.domain_id=12 then 23 else 0 endif) endif) as sub_type, sd.domain_name as type_name, pp.width "
    "as data_length, pp.width as data_prec, pp.scale as data_scale, 1 as data_nullable from "
    "sys.sysprocedure sp, sys.sysprocparm pp, sysdomain sd, sys.sysuserperms up where "
    "sp.proc_id=pp.proc_id and pp.domain_id=sd.domain_id and sp.creator=user_id and proc_name='%s'%s "
    "order by 6",
    kProcedureParamsAnswer, 5};

const TMetaDataLayout kIndicesLayout{
    "select null, null, user_name, table_name, index_name, column_name, sequence, null, (if "
    "\"unique\"='N' then 1 else (if \"unique\"='Y' then 2 else (if \"unique\"='U' then 2 else 0 endif) "
    "endif) endif) as index_type, (if \"order\"='D' then 'd' else 'a' endif) as sort_order, null from "
    "sys.systable st, sys.sysindex si, sys.sysixcol sx, sys.syscolumn sc, sys.sysuserperms sp where "
    "st.table_id=si.table_id and si.table_id=sx.table_id and si.index_id=sx.index_id and "
    "sc.table_id=sx.table_id and sx.column_id=sc.column_id and si.creator=user_id and "
    "st.table_name='%s' order by 5,7",
    kIndicesAnswer, 5};

FieldType TypeOfDomain(Integer domain) {
  return domain >= 0 && domain < std::ssize(kDomainTypes) ? kDomainTypes[domain] : fldUNKNOWN;
}

TVeluneFieldAttributes ColumnOfDomain(Integer domain, Integer width, Integer scale) {
  esql::Tsqlvar entry{};
  entry.sqltype =
      domain >= 0 && domain < std::ssize(kDomainCodes) ? kDomainCodes[domain] : std::int16_t{Type::None};
  // As a describe gives the length: a decimal's precision and scale in one, a Unicode text's in bytes.
  Integer length = width;
  if (entry.sqltype == Type::Decimal) length = (width & 0xFF) | (scale & 0xFF) << 8;
  if (entry.sqltype == Type::NChar || entry.sqltype == Type::NVarChar) length = width * kMaxUtf8BytesPerChar;
  entry.sqllen = static_cast<std::int16_t>(std::clamp<Integer>(length, 0, esql::kMaxEntryLength));
  return AttributesOf(entry, 0);
}

}  // namespace kestrune
