#pragma once

/// The dataset framework: datasets, fields, data sources and links, parameters and provider support.

#include "platform/db/BlobFields.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Params.h"
#include "platform/db/ScalarFields.h"
#include "platform/db/StringFields.h"
