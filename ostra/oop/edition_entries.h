// The entries behind the ostra-oop window.
#pragma once

#include "ostra/oop_entries.h"

// ListTree walks entries of both kinds through their virtual operations.
using TListedEntry = TSingleEntry;
