/*
 * Maps request codes to their SQLSTATE and default text. The one-argument Error constructor takes
 * its message from here through InfoOf, so an error thrown with just a code still says what went
 * wrong. The lookup goes by code alone, and a code that is not listed falls back on the first row.
 * The table is constant data, so the references handed out stay valid for the whole run.
 */
#include "embedded/Error.h"

#include <algorithm>

namespace embedded {
namespace {

// The Failure row has to stay first, as InfoOf falls back on kCodes[0]. A code should appear once,
// since the search stops at the first match. States are shared, so they cannot be turned back into
// a code: 08001 stands for InvalidStart, CannotStartDatabase, EngineNotFound and BadParameters
// alike. A state has five characters, which with the terminator fill CodeInfo::state.
constexpr CodeInfo kCodes[] = {
    {Code::Failure, "HY000", "The request failed"},
    {Code::Ok, "00000", ""},
    {Code::NoRow, "02000", "Row not found"},
    {Code::Truncated, "01004", "Value truncated"},
    {Code::NoResultSet, "02001", "There is no further result set"},
    {Code::NeedsQuotes, "01000", "The identifier needs quotes"},

    {Code::InvalidStart, "08001", "The parameters name nothing to start"},
    {Code::DatabaseNameInUse, "08002", "The database is already running"},
    {Code::CannotStartDatabase, "08001", "The database cannot be started"},
    {Code::DatabaseNotFound, "3D000", "Database not found"},
    {Code::EngineAlreadyRunning, "08002", "The engine is already running"},
    {Code::EngineNotFound, "08001", "No engine is running"},
    {Code::NotConnected, "08003", "Not connected to a database"},
    {Code::InvalidLogin, "28000", "Invalid user name or password"},
    {Code::Interrupted, "HY008", "The request was cancelled"},
    {Code::ConnectionTerminated, "08006", "The connection was dropped: its database was stopped"},

    {Code::OutOfMemory, "HY001", "Out of memory"},
    {Code::NotInitialised, "HY010", "The communication area is not initialised"},
    {Code::RequestInProgress, "HY010", "Another request is in progress on this connection"},
    {Code::BadArgument, "HY024", "Invalid argument"},
    {Code::BadDescriptor, "07002", "The descriptor does not fit the request"},
    {Code::NotSupported, "0A000", "Not supported by the embedded database"},

    {Code::BadParameters, "08001", "Invalid connection parameters"},
    {Code::NameOnOtherFile, "08004", "A database of that name is running on another file"},
    {Code::PermissionDenied, "42501", "Permission denied"},
    {Code::UnknownOption, "HY092", "Unknown option"},

    {Code::Locked, "HYT00",
     "The database is locked by another connection's transaction. Even a connection whose database was "
     "stopped keeps its lock until its next call"},
    {Code::TransactionLost, "40000",
     "The transaction's changes were lost to an earlier failure; roll it back"},
    {Code::DiskFull, "53100", "The disk is full"},
    {Code::FileError, "58030", "A file cannot be read or written"},
    {Code::Corrupt, "58000", "The database file is damaged"},

    {Code::Syntax, "42000", "Syntax error"},
    {Code::NotFound, "42704", "Object not found"},
    {Code::AlreadyExists, "42710", "The object already exists"},
    {Code::SchemaChanged, "55000", "The statement's columns have changed; prepare it again"},
    {Code::TooManyRows, "21000", "The query gives more than one row"},

    {Code::NotUnique, "23505", "The key is not unique"},
    {Code::NotNull, "23502", "The column cannot be NULL"},
    {Code::ForeignKey, "23503", "A foreign key is violated"},
    {Code::Constraint, "23000", "A constraint is violated"},
    {Code::Conversion, "22018", "The value cannot be converted"},
    {Code::TooLong, "22001", "The value is too long"},

    {Code::UnknownStatement, "26000", "Unknown statement"},
    {Code::UnknownCursor, "34000", "Unknown cursor"},
    {Code::CursorState, "24000", "The cursor's state does not allow this"},
    {Code::NotUpdatable, "42807", "The cursor cannot be updated"},
};

}  // namespace

// Locked, -1020, finds the row with HYT00. An unlisted code gives the Failure row, whose code
// field, -1000, then differs from the one asked for; an Error made with such a code keeps its own
// number and takes just the text "The request failed".
const CodeInfo& InfoOf(std::int32_t code) {
  const auto* info = std::ranges::find(kCodes, code, &CodeInfo::code);
  return info == std::end(kCodes) ? kCodes[0] : *info;
}

}  // namespace embedded
