#pragma once

/// Text helpers, and the routines that read names out of SQL text.

#include "core/SqlExtractors.h"
#include "core/Util.h"
