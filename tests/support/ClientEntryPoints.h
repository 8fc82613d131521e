#pragma once

/// Applies a macro to the name of every entry point of the client library.
// clang-format off
#define FOR_EACH_ENTRY_POINT(X)                                                                              \
  X(db_init) X(db_version_check) X(db_fini) X(db_register_a_callback) X(sqlerror_message) X(db_get_property) \
  X(sql_needs_quotes) X(db_time_change) X(db_start_engine) X(db_stop_engine) X(db_start_database)            \
  X(db_stop_database) X(db_find_engine) X(db_string_ping_server) X(db_locate_servers) X(db_string_connect)   \
  X(db_string_disconnect) X(db_connection_info) X(db_change_nchar_charset) X(db_is_working)                  \
  X(db_cancel_request) X(dbpp_getoption) X(dbpp_setoption) X(dbpp_commit) X(dbpp_rollback) X(db_backup)      \
  X(db_delete_file) X(alloc_sqlda) X(free_sqlda) X(alloc_sqlda_noind) X(free_sqlda_noind) X(fill_sqlda)      \
  X(free_filled_sqlda) X(dbpp_prepare) X(dbpp_prepare_describe) X(dbpp_prepare_describe_12) X(dbpp_dropstmt) \
  X(dbpp_describe) X(dbpp_describe_names) X(dbpp_execute_into) X(dbpp_execute_imm) X(dbpp_declare)           \
  X(dbpp_open) X(dbpp_describe_cursor) X(dbpp_explain) X(dbpp_fetch) X(dbpp_fetch_array) X(dbpp_get_data)    \
  X(dbpp_put_into) X(dbpp_update) X(dbpp_delete) X(dbpp_resume) X(dbpp_close)
// clang-format on

namespace test {

/// Gives the function that stands for an entry point, or none.
using EntryResolver = void* (*)(const char* name);

}  // namespace test
