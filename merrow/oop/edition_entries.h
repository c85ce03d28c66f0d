// The entries behind the merrow-oop window.
#pragma once

#include "merrow/oop_entries.h"

// ListTree walks entries of both kinds through their virtual operations.
using BListedEntry = BSingleEntry;
