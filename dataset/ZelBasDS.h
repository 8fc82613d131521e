#pragma once

/// The datasets that a database layer derives from, and their parameters.

#include "core/ZelBase.h"
#include "dataset/CustomDataset.h"
#include "dataset/CustomStoredProc.h"
#include "dataset/DatasetBlobStream.h"
#include "platform/db/DB.h"
