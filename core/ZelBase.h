#pragma once

/// The database-independent session and statement, with their descriptors, blob streams and errors.

#include "core/BlobStream.h"
#include "core/Errors.h"
#include "core/FieldDefs.h"
#include "core/Product.h"
#include "core/Session.h"
#include "core/Sql.h"
