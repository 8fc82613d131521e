#pragma once

/// The dbExpress driver for SQL Anywhere. Linked into a program, it makes itself the `dbx::LinkedDriver`.

#include "platform/dbx/Interfaces.h"

/// Makes a driver over the client library `vendorLib`, a file name with or without its folder.
extern "C" dbx::SQLResult getSQLDriverZEL(const char* vendorLib, const char* resourceFile,
                                          dbx::ISQLDriver*& driver) noexcept;
