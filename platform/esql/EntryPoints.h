#pragma once

/// The client library's entry points, in the forms of library version 13. Nobody links against them: a caller
/// looks each up by name and takes its type from here. Below version 7, every `dbpp_` function takes a
/// `Tminfo*` after the SQLCA. Texts are 8-bit and zero-terminated; results are left in the SQLCA. Parameters
/// without a name are passed as 0.

#include "platform/esql/Codes.h"
#include "platform/esql/Records.h"

namespace esql {

/// What `db_register_a_callback` takes; it is called as the type that belongs to its `Callback` code.
using AnyCallback = void (*)();
using SqlcaCallback = void (*)(Tsqlca*);  ///< Start, Wait and Finish
using MessageCallback = void (*)(Tsqlca*, MessageType, std::int32_t code, std::uint16_t length,
                                 const char* text);
using ConnDroppedCallback = void (*)(Tsqlca*, const void*);
using DebugCallback = void (*)(Tsqlca*, const char* text);
/// Answers 1 to go on and 0 to stop.
using LocateCallback = std::int32_t (*)(Tsqlca*, const TServerInfo*, void* userData);

/// A prepared statement's number; a prepare with 0 lets the library choose.
using StatementNumber = std::int16_t;

extern "C" {

// The library.
std::uint16_t db_init(Tsqlca*);  ///< 0 on failure.
std::uint16_t db_version_check(std::uint16_t version);
void db_fini(Tsqlca*);
void db_register_a_callback(Tsqlca*, Callback, AnyCallback);
void sqlerror_message(Tsqlca*, char* buffer, std::int32_t size);
void db_get_property(Tsqlca*, Property, char* buffer, std::int32_t size);
void sql_needs_quotes(Tsqlca*, const char* identifier);
void db_time_change(Tsqlca*);

// Engines and databases.
void db_start_engine(Tsqlca*, const char* params);
void db_stop_engine(Tsqlca*, const char* params);
void db_start_database(Tsqlca*, const char* params);
void db_stop_database(Tsqlca*, const char* params);
void db_find_engine(Tsqlca*, const char* name);
void db_string_ping_server(Tsqlca*, const char* params, std::int32_t);
void db_locate_servers(Tsqlca*, LocateCallback, void* userData);

// The connection.
void db_string_connect(Tsqlca*, const char* params);
void db_string_disconnect(Tsqlca*, const char* params);
std::uint16_t db_connection_info(Tsqlca*, ConnectionInfo, Tsqlda*);  ///< 1 when it gave a value.
void db_change_nchar_charset(Tsqlca*, const char* charset);
std::uint16_t db_is_working(Tsqlca*);  ///< 1 during a request. For any thread.
void db_cancel_request(Tsqlca*);       ///< For any thread.
void dbpp_getoption(Tsqlca*, std::int32_t, const char*, const char* name, Tsqlda*);
void dbpp_setoption(Tsqlca*, std::int32_t temporary, const char*, const char* name, Tsqlda*);
void dbpp_commit(Tsqlca*, const void*);
void dbpp_rollback(Tsqlca*, const void*);
void db_backup(Tsqlca*, BackupOp, std::int32_t file, std::uint32_t page, Tsqlda*);
void db_delete_file(Tsqlca*, const char* name);

// Descriptors. Each allocator's result goes back to its own free function; none on failure.
Tsqlda* alloc_sqlda(std::uint32_t entries);  ///< Zeroed entries, each with an indicator.
void free_sqlda(Tsqlda*);
Tsqlda* alloc_sqlda_noind(std::uint32_t entries);  ///< Zeroed entries without indicators.
void free_sqlda_noind(Tsqlda*);
Tsqlda* fill_sqlda(Tsqlda*);  ///< Gives each used entry a data area; then `free_filled_sqlda` frees it all.
void free_filled_sqlda(Tsqlda*);

// Statements.
/// Below version 7.
void dbpp_prepare(Tsqlca*, const char*, const char* program, StatementNumber*, const char* text, Tsqlda*,
                  std::int32_t kind);
/// Versions 7 to 11.
void dbpp_prepare_describe(Tsqlca*, const char*, const char* program, StatementNumber*, const char* text,
                           Tsqlda*, Tsqlda*, std::int32_t kind, std::int32_t);
void dbpp_prepare_describe_12(Tsqlca*, const char*, const char* program, StatementNumber*, const char* text,
                              Tsqlda*, Tsqlda*, std::int32_t kind, std::int32_t, std::int32_t);
void dbpp_dropstmt(Tsqlca*, const char*, const char* program, StatementNumber*);
void dbpp_describe(Tsqlca*, const char*, const char* program, StatementNumber*, Tsqlda*, Describe);
/// Of a statement, or, with neither program nor number, of a cursor.
void dbpp_describe_names(Tsqlca*, const char*, const char* program, StatementNumber*, const char* cursor,
                         Tsqlda*, std::int32_t kind, Names);
void dbpp_execute_into(Tsqlca*, const char*, const char* program, StatementNumber*, Tsqlda* in, Tsqlda* out);
void dbpp_execute_imm(Tsqlca*, const char* text, std::int32_t mode);

// Cursors.
void dbpp_declare(Tsqlca*, const char* cursor, const char*, const char* program, StatementNumber*,
                  std::uint16_t options);
void dbpp_open(Tsqlca*, const char* cursor, const char*, const char* program, StatementNumber*, Tsqlda* in,
               std::int32_t, std::int32_t isolation, std::uint16_t options);
void dbpp_describe_cursor(Tsqlca*, const char* cursor, Tsqlda*, Describe);
void dbpp_explain(Tsqlca*, const char* cursor, std::int32_t, Tsqlda*);
void dbpp_fetch(Tsqlca*, const char* cursor, FetchOp, std::int32_t offset, Tsqlda*, const void*, FetchOption);
/// The descriptor has one entry for each column of each row, row after row.
void dbpp_fetch_array(Tsqlca*, const char* cursor, FetchOp, std::int32_t offset, Tsqlda*, const void*,
                      FetchOption, std::uint16_t rows);
/// `column` counts from 1.
void dbpp_get_data(Tsqlca*, const char* cursor, std::uint16_t column, std::int32_t offset, Tsqlda*,
                   std::int32_t);
void dbpp_put_into(Tsqlca*, const char* cursor, Tsqlda* in, Tsqlda* out);
void dbpp_update(Tsqlca*, const char* cursor, Tsqlda*);
void dbpp_delete(Tsqlca*, const char* cursor, const char*, const char*);
void dbpp_resume(Tsqlca*, const char* cursor);
void dbpp_close(Tsqlca*, const char* cursor);

}  // extern "C"

}  // namespace esql
