#pragma once

/// The SQL Anywhere datasets.

#include "asa/ZelAsa.h"
#include "asacomponents/AsaDataset.h"
#include "asacomponents/AsaStoredProc.h"
#include "dataset/ZelBasDS.h"

namespace kestrune::ZelAsaDS {

/// Lets form files name the unit's components and, inside an IDE, puts them on the palette.
void Register();

}  // namespace kestrune::ZelAsaDS
